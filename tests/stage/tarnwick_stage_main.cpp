// tarnwick_stage: the editor stage (program/HeadlessProgram.h) as a program of its own, built
// with the tests and never installed, so that the editing layer can be seen and shot on a real
// X display:
//
//     /work/shared/tools/xshot -s 1024x768 -o stage.png -- build/release/tests/tarnwick_stage
//
//     tarnwick_stage [--software | --exact-software | --hardware] [--scene <name>]
//                    [--package <tksaver.dat>] [--seconds <n>]
//                    [--select <Class>] [--tool <Class>] [--drag <x0> <y0> <x1> <y1>]
//                    [--drag-selected <dx> <dy>]
//                    [--art-browser <kind> <folder> [--art-current <file>]] [--dialog <name>]
//                    [--click <x>,<y>]... [--hover <x>,<y>]
//
// It starts the program as saver mode does, stops before the saver run, shows the main frame
// at 1024 x 768 with the package scene open (the default scene unless --scene names another;
// an empty name keeps the new document) on the hardware device (software when it cannot be
// made) and runs its frames until the frame is closed or the seconds are over.
//
// Then, for shots of the panels and the editing tools, in this order: --select selects the first
// object of the class named ("Pond", "Building"), shows its panel and looks at it from close by;
// --tool makes that tool current (by class name); --drag presses the left button at one viewport
// point and moves to the other, and --drag-selected does the same from the middle of the
// selected object by (dx, dy), the button held down in both while the frames run.
//
// Each --click is a left click at that point of the frame's client area, in order, once the
// scene is open (a negative y lies on the menu bar: "--click 60,-10" opens the Edit menu, which
// then waits for the user); --hover then leaves the pointer resting at its point (a button's hover look and
// tool tip).
//
// --art-browser opens the art browser over the frame first, on a package folder
// (the rock models' folder, say) for files of one kind (0 images, 3 models, 9 fence styles),
// and prints the file chosen.
//
// --dialog opens one of the editor's dialogs over the frame (environment, program, realtime,
// snap, terrain, showhide, intro, about, text, movie, codec, moviedone) and runs it until it is
// closed or the seconds are over; "wizard-pond", "wizard-house" and "wizard-lot" run a scene
// wizard, "wizard-lot-5" moved on to its sixth page. The movie dialog's own file choice is
// answered with "stage.avi" in the movie folder.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <strings.h>

#include "app/App.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/math/Clock.h"
#include "editor/dialogs/CodecOptionsDlg.h"
#include "editor/dialogs/CreateMovieDlg.h"
#include "editor/dialogs/EnvironmentSettings.h"
#include "editor/dialogs/MovieDoneDlg.h"
#include "editor/dialogs/ProgramSettings.h"
#include "editor/dialogs/RealtimeSettings.h"
#include "editor/dialogs/TerrainSettings.h"
#include "editor/wizards/WizardDlg.h"
#include "editor/wizards/Wizards.h"
#include "platform/dialog/FileDialog.h"
#include "platform/system/Sleep.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowEvents.h"
#include "program/AppWin.h"
#include "program/HeadlessProgram.h"
#include "render/View.h"
#include "ui/art/ArtBrowser.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/IntroDlg.h"
#include "ui/dialogs/ShowHideDlg.h"
#include "ui/dialogs/SnapSettings.h"
#include "ui/dialogs/TextDlg.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: tarnwick_stage [--software | --exact-software | --hardware] [--scene <name>]\n"
                 "                      [--package <tksaver.dat>] [--seconds <n>]\n"
                 "                      [--select <Class>] [--tool <Class>] [--drag <x0> <y0> <x1> <y1>]\n"
                 "                      [--drag-selected <dx> <dy>]\n"
                 "                      [--art-browser <kind> <folder> [--art-current <file>]] [--dialog <name>]\n"
                 "                      [--click <x>,<y>]... [--hover <x>,<y>]\n"
                 "       dialogs: environment program realtime snap terrain showhide intro about text\n"
                 "                wizard-pond wizard-house wizard-lot[-<pages on>] movie codec moviedone\n");
    return 2;
}

// What the command line asks the editing tools to show.
struct ToolShot {
    std::string selectClass;
    std::string tool;
    bool drag = false;
    bool dragSelected = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Selects the first object of the class, shows its panel as the selection tool does with what
// it selects, and looks at it from above and behind, close by.
Object* SelectFirst(const std::string& className) {
    for (Object* o : gScene->GetObjectList().Objects()) {
        if (strcasecmp(o->GetClassName(), className.c_str()) != 0) continue;
        gScene->SetSelection({o});
        gAppWin->ShowObjectPanel({o});
        const Vec3 at = o->GetPosition();
        gView->SetCameraSetting(View::kPerspective);
        gView->SetCamera(View::kPerspective, at + Vec3(0.0f, 260.0f, -330.0f), at);
        return o;
    }
    std::fprintf(stderr, "tarnwick_stage: no %s in the scene\n", className.c_str());
    return nullptr;
}

// The left button pressed at one viewport point and moved to the other in small steps, each
// with its frame, and held there.
void DragAndHold(HeadlessProgram& stage, int x0, int y0, int x1, int y1) {
    const auto send = [&stage](int x, int y, int button) {
        const wnd::POINT p = stage.StagePoint(x, y);
        if (button < 0) {
            wnd::events::MouseMove(stage.StageFrame(), p.x, p.y);
        } else {
            wnd::events::MouseButtonEvent(stage.StageFrame(), p.x, p.y, wnd::events::MouseButton::Left, button == 1);
        }
        stage.Tick();
    };
    send(x0, y0, -1);
    send(x0, y0, 1);
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps; ++i) send(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps, -1);
}

void ShowTools(HeadlessProgram& stage, const ToolShot& shot) {
    if (shot.selectClass.empty() && shot.tool.empty() && !shot.drag && !shot.dragSelected) return;
    Object* selected = shot.selectClass.empty() ? nullptr : SelectFirst(shot.selectClass);
    stage.Tick();
    if (!shot.tool.empty()) {
        const ControlClass* c = gControlRegistry.FindByName(shot.tool.c_str());
        if (!c || !gScene->SetTool(c->GetClassKey())) std::fprintf(stderr, "tarnwick_stage: no tool %s\n", shot.tool.c_str());
    }
    stage.Tick();
    if (shot.drag) DragAndHold(stage, shot.x0, shot.y0, shot.x1, shot.y1);
    wnd::RECT r{};
    if (shot.dragSelected && selected && selected->GetScreenRect(&r)) {
        const int x = (r.left + r.right) / 2;
        const int y = (r.top + r.bottom) / 2;
        DragAndHold(stage, x, y, x + shot.x1, y + shot.y1);
    }
}

std::unique_ptr<dlg::Dialog> MakeDialog(const std::string& name, wnd::HWND frame) {
    if (name == "environment") return std::make_unique<EnvironmentSettings>(frame);
    if (name == "program") return std::make_unique<ProgramSettings>(frame);
    if (name == "realtime") return std::make_unique<RealtimeSettings>(frame);
    if (name == "snap") return std::make_unique<SnapSettings>(frame);
    if (name == "terrain") return std::make_unique<TerrainSettings>(frame);
    if (name == "showhide") return std::make_unique<ShowHideDlg>(frame);
    if (name == "intro") return std::make_unique<IntroDlg>(frame);
    if (name == "about") return std::make_unique<AboutBox>(frame);
    if (name == "text") return std::make_unique<TextDlg>(frame, "Tranquil Garden\nFerns by the pond");
    if (name == "movie") return std::make_unique<CreateMovieDlg>(frame);
    if (name == "codec") return std::make_unique<CodecOptionsDlg>(movie::InitialOptions(movie::kHandlerMpeg4), frame);
    if (name == "moviedone") return std::make_unique<MovieDoneDlg>(frame, "movies\\stage.avi");
    return nullptr;
}

// Runs the dialog over the frame until it is closed, or ends it when the seconds are over.
void RunDialog(HeadlessProgram& stage, dlg::Dialog& dialog, double seconds, std::uint32_t start) {
    if (seconds >= 0.0) {
        dlg::SetModalHookForTesting([&](dlg::Dialog& shown) {
            if (auto* file = dynamic_cast<dlg::FileDialog*>(&shown)) {
                dlg::GotoDlgCtrl(file->GetDlgItem(dlg::kFileNameId));
                for (char c : std::string("stage.avi")) wnd::events::Char(static_cast<unsigned char>(c));
                wnd::events::Key(wnd::VK_RETURN, true);
                wnd::events::Key(wnd::VK_RETURN, false);
                return;
            }
            if (&shown != &dialog) return;
            while (!shown.Ended() && GetTimeMs() - start < static_cast<std::uint32_t>(seconds * 1000.0)) {
                stage.Pump();
                platform::SleepMs(10);
            }
            if (!shown.Ended()) shown.EndDialog(wnd::IDCANCEL);
        });
    }
    const int result = dialog.DoModal();
    dlg::SetModalHookForTesting({});
    std::printf("tarnwick_stage: the dialog ended with %d\n", result);
}

// "wizard-<pond|house|lot>[-<n>]": runs that scene wizard over the frame, moved on by Next n
// times, until it is closed or the seconds are over.
bool RunWizardShot(HeadlessProgram& stage, const std::string& name, double seconds, std::uint32_t start) {
    std::string kind = name.substr(7);
    int nexts = 0;
    if (const std::size_t dash = kind.find('-'); dash != std::string::npos) {
        nexts = std::atoi(kind.c_str() + dash + 1);
        kind.resize(dash);
    }
    bool (*run)(wnd::HWND) = kind == "pond" ? &RunPondWizard : kind == "house" ? &RunHouseWizard
                             : kind == "lot"                  ? &RunLotWizard
                                                              : nullptr;
    if (!run) return false;
    gScene->SetModified(false);
    dlg::SetModalHookForTesting([&](dlg::Dialog& shown) {
        auto* wizard = dynamic_cast<WizardDlg*>(&shown);
        if (!wizard) return;
        for (int i = 0; i < nexts; ++i) wizard->PressNext();
        while (seconds >= 0.0 && !shown.Ended() && GetTimeMs() - start < static_cast<std::uint32_t>(seconds * 1000.0)) {
            stage.Pump();
            platform::SleepMs(10);
        }
        if (seconds >= 0.0 && !shown.Ended()) shown.EndDialog(wnd::IDCANCEL);
    });
    const bool finished = run(stage.StageFrame());
    dlg::SetModalHookForTesting({});
    std::printf("tarnwick_stage: the wizard %s\n", finished ? "finished" : "was cancelled");
    return true;
}

std::optional<wnd::POINT> ParsePoint(const char* text) {
    int x = 0, y = 0;
    char end = 0;
    if (std::sscanf(text, "%d,%d%c", &x, &y, &end) != 2) return std::nullopt;
    return wnd::POINT{x, y};
}

}  // namespace

int main(int argc, char** argv) {
    HeadlessDevice device = HeadlessDevice::kHardware;
    std::string scene = kDefaultSaverScene;
    std::string package = TW_STAGE_PACKAGE;
    ToolShot shot;
    double seconds = -1.0;
    int artKind = -1;
    std::string artFolder;
    std::string artCurrent;
    std::string dialogName;
    std::vector<wnd::POINT> clicks;
    std::optional<wnd::POINT> hover;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--software") {
            device = HeadlessDevice::kSoftware;
        } else if (arg == "--exact-software") {
            device = HeadlessDevice::kExactSoftware;
        } else if (arg == "--hardware") {
            device = HeadlessDevice::kHardware;
        } else if (arg == "--scene" && hasValue) {
            scene = argv[++i];
        } else if (arg == "--select" && hasValue) {
            shot.selectClass = argv[++i];
        } else if (arg == "--tool" && hasValue) {
            shot.tool = argv[++i];
        } else if (arg == "--drag" && i + 4 < argc) {
            shot.drag = true;
            shot.x0 = std::atoi(argv[i + 1]);
            shot.y0 = std::atoi(argv[i + 2]);
            shot.x1 = std::atoi(argv[i + 3]);
            shot.y1 = std::atoi(argv[i + 4]);
            i += 4;
        } else if (arg == "--drag-selected" && i + 2 < argc) {
            shot.dragSelected = true;
            shot.x1 = std::atoi(argv[i + 1]);
            shot.y1 = std::atoi(argv[i + 2]);
            i += 2;
        } else if (arg == "--package" && hasValue) {
            package = argv[++i];
        } else if (arg == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--art-browser" && i + 2 < argc) {
            artKind = std::atoi(argv[++i]);
            artFolder = argv[++i];
        } else if (arg == "--art-current" && hasValue) {
            artCurrent = argv[++i];
        } else if (arg == "--dialog" && hasValue) {
            dialogName = argv[++i];
        } else if ((arg == "--click" || arg == "--hover") && hasValue) {
            const std::optional<wnd::POINT> p = ParsePoint(argv[++i]);
            if (!p) return Usage();
            if (arg == "--click") {
                clicks.push_back(*p);
            } else {
                hover = p;
            }
        } else {
            return Usage();
        }
    }
    if (device == HeadlessDevice::kHardware && !CanStartHeadlessDevice(device)) device = HeadlessDevice::kSoftware;

    HeadlessProgram stage;
    bool started = stage.Start(HeadlessProgram::EditorStageOptions(package, device, scene));
    if (!started && device == HeadlessDevice::kHardware) {
        std::fprintf(stderr, "tarnwick_stage: %s; on the software device instead\n", stage.Error().c_str());
        started = stage.Start(HeadlessProgram::EditorStageOptions(package, HeadlessDevice::kSoftware, scene));
    }
    if (!started) {
        std::fprintf(stderr, "tarnwick_stage: %s\n", stage.Error().c_str());
        return 1;
    }
    ShowTools(stage, shot);
    const wnd::HWND frame = stage.StageFrame();
    for (const wnd::POINT& p : clicks) {
        wnd::events::MouseMove(frame, p.x, p.y);
        wnd::events::MouseButtonEvent(frame, p.x, p.y, wnd::events::MouseButton::Left, true);
        wnd::events::MouseButtonEvent(frame, p.x, p.y, wnd::events::MouseButton::Left, false);
        stage.Tick();
    }
    if (hover) {
        // Twice: a window holding the capture from the clicks (a tab the pointer was over) takes
        // the first move and lets go.
        for (int i = 0; i < 2; ++i) {
            wnd::events::MouseMove(frame, hover->x, hover->y);
            stage.Pump();
        }
    }
    if (artKind >= 0) {
        stage.Tick();
        std::string chosen;
        if (BrowseArt(frame, artKind, artCurrent, artFolder, chosen)) {
            std::printf("tarnwick_stage: chose %s\n", chosen.c_str());
        } else {
            std::printf("tarnwick_stage: chose nothing\n");
        }
    }
    const std::uint32_t start = GetTimeMs();
    if (dialogName.rfind("wizard-", 0) == 0) {
        stage.Tick();
        if (!RunWizardShot(stage, dialogName, seconds, start)) {
            stage.End();
            return Usage();
        }
    } else if (!dialogName.empty()) {
        std::unique_ptr<dlg::Dialog> dialog = MakeDialog(dialogName, stage.StageFrame());
        if (!dialog) {
            stage.End();
            return Usage();
        }
        stage.Tick();
        RunDialog(stage, *dialog, seconds, start);
    }
    while (stage.StageFrame() && !stage.QuitPosted()) {
        if (seconds >= 0.0 && GetTimeMs() - start >= static_cast<std::uint32_t>(seconds * 1000.0)) break;
        stage.Tick();
        platform::SleepMs(16);
    }
    stage.End();
    return 0;
}
