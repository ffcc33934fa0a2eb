// The property panel on the in-memory window backend, over a 40-entry list of every common
// kind (a title, four groups, numbers, texts, check boxes, lists, colours, statics, buttons, a
// toggle, a multi-line text and a texture without a file):
//
// - PanelBuild: the panel made (window and one widget per entry), laid out at its column's
//   size, and deleted again - what a new selection of another class costs.
// - PanelRefresh: every widget shown its entry's value again - what each value change costs.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/PropEntry.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "program/resources/TarnwickResources.h"
#include "ui/props/PropDlg.h"
#include "ui/skin/Skin.h"

namespace {

PropList FortyEntries() {
    PropList list;
    list.PushBack(PropEntry(1000, "Add Thing", kPropTitle));
    int id = 1;
    for (int group = 0; group < 4; ++group) {
        list.PushBack(PropEntry(100 + group, "Group", kPropGroup));
        for (int i = 0; i < 4; ++i) {
            list.PushBack(PropEntry::InitFloat(id++, group % 3, 12.5f * (i + 1), 1, 0.0f, 1200.0f, "Number", 0.0f, 240.0f));
        }
        list.PushBack(PropEntry(id++, "name", kPropString, "Name"));
        list.PushBack(PropEntry::InitChoice(id++, group % 2, "Check", kPropCheckbox));
        if (group < 3) list.PushBack(PropEntry::InitIntPlain(id++, 1, kPropList, "List,One,Two,Three"));
        if (group < 2) list.PushBack(PropEntry::InitUnsigned(id++, 0xFF336699u, kPropColor, "Colour"));
        if (group < 1) list.PushBack(PropEntry(id++, "12 sq ft", kPropStatic, "Area"));
    }
    list.PushBack(PropEntry(id++, "Apply", kPropButton, ""));
    list.PushBack(PropEntry(id++, "Reset", kPropButton, "1"));
    list.PushBack(PropEntry(id++, "Edit points", kPropToggle));
    list.PushBack(PropEntry(id++, "two\nlines", kPropText, "Note"));
    list.PushBack(PropEntry(id++, "", kPropTexture, "Material", "data\\rock\\"));
    return list;
}

struct PanelHost {
    wnd::HWND frame = nullptr;
    bool ok = false;

    PanelHost() {
        res::InstallResourceTable(&TarnwickResources());
        if (!wnd::Init("null") || !CreateInterface()) return;
        frame = wnd::CreateWindowEx(0, "", "frame", wnd::WS_OVERLAPPEDWINDOW | wnd::WS_VISIBLE, 0, 0, 1024, 768,
                                    nullptr, 0);
        ok = frame != nullptr;
    }
    ~PanelHost() {
        if (frame) wnd::DestroyWindow(frame);
        DestroyInterface();
        wnd::Shutdown();
    }
    void Drain() const {
        wnd::MSG msg;
        while (wnd::PeekMessage(&msg, nullptr, 0, 0, wnd::PM_REMOVE)) wnd::DispatchMessage(&msg);
    }
    std::unique_ptr<PropDlg> Make(PropList& list) const {
        auto panel = std::make_unique<PropDlg>(&list, 0);
        panel->Create(frame);
        wnd::MoveWindow(panel->GetHwnd(), 789, 8, PropDlg::kWidth, 752, true);
        wnd::ShowWindow(panel->GetHwnd(), wnd::SW_SHOW);
        return panel;
    }
};

void BM_PanelBuild(benchmark::State& state) {
    PanelHost host;
    if (!host.ok) {
        state.SkipWithError("no window backend or interface font");
        return;
    }
    PropList list = FortyEntries();
    for (auto _ : state) {
        std::unique_ptr<PropDlg> panel = host.Make(list);
        host.Drain();
        benchmark::DoNotOptimize(panel.get());
    }
    state.counters["entries"] = list.Size();
}
BENCHMARK(BM_PanelBuild)->Unit(benchmark::kMillisecond);

void BM_PanelRefresh(benchmark::State& state) {
    PanelHost host;
    if (!host.ok) {
        state.SkipWithError("no window backend or interface font");
        return;
    }
    PropList list = FortyEntries();
    std::unique_ptr<PropDlg> panel = host.Make(list);
    host.Drain();
    int flip = 0;
    for (auto _ : state) {
        // A value that changes, as after an edit, so the widgets have something to show.
        list[2].value = FloatText(static_cast<float>(++flip % 100));
        panel->Refresh();
        host.Drain();
    }
    state.counters["entries"] = list.Size();
}
BENCHMARK(BM_PanelRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
