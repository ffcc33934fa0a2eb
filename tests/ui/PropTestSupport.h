/*
 * Runs a property panel inside a headless program, feeds it mouse and key input through its parent
 * window, and keeps a record of what reached the object and the panel. The fixture's set-up starts
 * the program and makes the frame; a test then adds objects, opens a panel over them and acts on
 * the widgets it looks up by entry id. Edits come back through the object's setter, which logs the
 * call before changing the field, and the object's property table is rebuilt from those fields
 * whenever it is asked for.
 */
#pragma once

// The property panel on the in-memory window backend: a scene object with one property of
// every kind that records what the panel does to it, a program started with that class, and
// a top-level window that holds the panel.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/ClassKeys.h"
#include "app/Command.h"
#include "app/LogFile.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "program/HeadlessProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/props/PropDlg.h"

namespace proptest {

using namespace wnd;

// Entry ids of the test object's table.
enum ThingProp : int {
    // Enumerators follow the order in which GetProps pushes the entries, not numeric order, so an
    // id says nothing about an entry's position in the table.
    kTitle = 20,
    kShapeGroup = 21,
    kLength = 2,
    kName = 3,
    kVisible = 4,
    kKind = 5,
    kColour = 6,
    kNote = 7,
    kArea = 8,
    kAngle = 9,
    kCount = 10,
    kApply = 11,
    kReset = 12,
    kEditPoints = 13,
    kSkin = 14,
    kMarked = 15,
    kMoreGroup = 22,
    kDepth = 16,
};

// An object with one property of each widget kind. Length answers its value as a blob too and
// takes the blob back in preference to the text, like a multi-point value.
class EditableThing : public Object {
public:
    static constexpr int sClassKey = kClassRock;
    TW_OBJECT_CLASS(Object, "Rock")

    struct Call {
        int id;
        std::string text;
        // True when a raw pointer came with the call, even if its vector was empty; blobValue is
        // then 0.
        bool blob;
        float blobValue;
        // The scene's edit-points state at the moment of the call, or false when there is no
        // scene.
        bool editPoints;
    };

    EditableThing(int index, std::uint32_t magic) : Object(index, magic) {}

    const BoundingBox& GetBounds() override { return mBounds; }
    const Matrix* GetMatrix() override { return &mMatrix; }
    void SetMatrix(const Matrix& m) override { mMatrix = m; }
    void BeginEdit(int kind) override {
        Object::BeginEdit(kind);
        events.push_back("begin " + std::to_string(kind));
    }
    void EndEdit() override {
        Object::EndEdit();
        events.push_back("end");
    }

    void GetProps(PropList& list) override {
        list.PushBack(PropEntry(kTitle, "Edit Thing", kPropTitle));
        list.PushBack(PropEntry(kShapeGroup, "Shape", kPropGroup));
        list.PushBack(PropEntry::InitFloat(kLength, 1, length, 0, 0.0f, 1200.0f, "Length", 0.0f, 600.0f));
        list.PushBack(PropEntry(kName, name, kPropString, "Name"));
        list.PushBack(PropEntry::InitChoice(kVisible, visible, "Visible", kPropCheckbox));
        list.PushBack(PropEntry::InitIntPlain(kKind, kind, kPropList, "Kind,Round, Square, Star"));
        list.PushBack(PropEntry::InitUnsigned(kColour, colour, kPropColor, "Colour"));
        list.PushBack(PropEntry(kNote, note, kPropText, "Note"));
        list.PushBack(PropEntry(kArea, area, kPropStatic, "Area"));
        list.PushBack(PropEntry::InitFloat(kAngle, 2, angle, 0, 0.0f, 360.0f, "Angle"));
        list.PushBack(PropEntry::InitInt(kCount, count, 1, 60, "# segments"));
        list.PushBack(PropEntry(kApply, "Apply", kPropButton, ""));
        list.PushBack(PropEntry(kReset, "Reset", kPropButton, "1"));
        list.PushBack(PropEntry(kEditPoints, "Edit points", kPropToggle));
        list.PushBack(PropEntry(kSkin, skin, kPropTexture, "Skin", "data\\rock\\"));
        list.PushBack(PropEntry(kMarked, marked, kPropRadio, "Marked"));
        list.PushBack(PropEntry(kMoreGroup, "More", kPropGroup));
        list.PushBack(PropEntry::InitFloat(kDepth, 0, depth, 2, 0.0f, 100.0f, "Depth", 0.0f, 10.0f));
    }

    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override {
        // Recorded before the switch, so ids that change no field, such as kApply or kArea, still
        // show up in calls.
        calls.push_back({id, text, raw != nullptr, raw && !raw->empty() ? raw->front() : 0.0f,
                         gScene && gScene->IsEditPoints()});
        switch (id) {
            // The first raw value wins over the text: raw {75.5} with text "75" stores 75.5. A
            // null or empty raw falls back to the text, and text that is not a number gives 0.
            case kLength: length = raw && !raw->empty() ? raw->front() : static_cast<float>(std::atof(text.c_str())); break;
            case kName: name = text; break;
            case kVisible: visible = std::atoi(text.c_str()); break;
            case kKind: kind = std::atoi(text.c_str()); break;
            // Parsed as unsigned because an opaque colour does not fit a signed int: the default
            // 0xFF336699 is 4281558681 in decimal.
            case kColour: colour = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10)); break;
            case kNote: note = text; break;
            case kAngle: angle = static_cast<float>(std::atof(text.c_str())); break;
            case kCount: count = std::atoi(text.c_str()); break;
            case kSkin: skin = text; break;
            case kMarked: marked = text; break;
            case kDepth: depth = static_cast<float>(std::atof(text.c_str())); break;
            default: break;
        }
    }
    // The text is looked up in a freshly built table, so it reflects the current fields in the
    // same form the panel is given. Only kLength fills raw, with one value; for other ids the
    // caller's vector is left as it was.
    void GetProperty(int id, std::string& text, PropRawValues* raw) override {
        PropList list;
        GetProps(list);
        text = list.GetString(id, "");
        if (id == kLength && raw) *raw = {length};
    }

    float length = 60.0f;
    std::string name = "Pond";
    int visible = 1;
    int kind = 1;
    std::uint32_t colour = 0xFF336699u;
    std::string note = "first line\nsecond line";
    std::string area = "12 sq ft";
    float angle = 45.0f;
    int count = 12;
    std::string skin;
    std::string marked = "0";
    float depth = 5.0f;

    // Both logs grow in call order and nothing in this class clears them, so a test that wants
    // only later calls must clear them or remember the size.
    std::vector<Call> calls;
    std::vector<std::string> events;

private:
    BoundingBox mBounds;
    Matrix mMatrix;
};

// A panel that counts its refreshes and the presses that reach it.
class TestPanel : public PropDlg {
public:
    using PropDlg::PropDlg;
    void Refresh() override {
        ++refreshes;
        PropDlg::Refresh();
    }
    // Does not pass the press on to PropDlg, so a button's only effect at this level is its id in
    // the list.
    void OnButton(int id) override { buttons.push_back(id); }

    int refreshes = 0;
    std::vector<int> buttons;
};

class PanelTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        HeadlessOptions options;
        options.memoryProfiles = false;
        options.classes = HeadlessOptions::Classes::kGiven;
        // Static because the class table holds pointers to these objects, which must outlive this
        // function.
        static const ControlClassOf<Scene> sceneClass("Scene");
        static const ControlClassOf<EditableThing> thingClass("Rock");
        options.classTable = {{kClassScene, &sceneClass}, {kClassRock, &thingClass}};
        options.scene = HeadlessOptions::SceneStart::kInitEmpty;
        options.onApp = [this](App&) { gLog.Open(dir.File("log.txt").c_str()); };
        // A failed assertion leaves SetUp early with frame still null; TearDown runs even then,
        // which is why it tests the window first.
        ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
        gUndoHistory.Clear();
        frame = CreateWindowEx(0, "", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 760, nullptr, 0);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // The panel goes first, while its parent window and the program still exist. The log is
        // closed only after the program has ended, so it stays open during shutdown.
        panel.reset();
        if (IsWindow(frame)) DestroyWindow(frame);
        gUndoHistory.Clear();
        program.End();
        gLog.Close();
        UiTest::TearDown();
    }

    EditableThing* Make() {
        // The cast relies on SetUp having registered EditableThing under kClassRock.
        auto* thing = static_cast<EditableThing*>(gApp->CreateObject(kClassRock));
        gScene->AddObject(thing, true);
        return thing;
    }
    // A panel over the objects (or over the defaults list when one is given), made, sized and
    // shown in the frame.
    TestPanel& Open(const std::vector<Object*>& objects) {
        // The new panel is constructed before the assignment destroys any earlier one. The
        // returned reference lasts until the next open or TearDown.
        panel = std::make_unique<TestPanel>(objects);
        Show();
        return static_cast<TestPanel&>(*panel);
    }
    TestPanel& OpenDefaults(PropList& defaults) {
        panel = std::make_unique<TestPanel>(&defaults, kClassRock);
        Show();
        return static_cast<TestPanel&>(*panel);
    }
    // Needs panel to be set already. Create must come first, since the later calls use the window
    // handle it makes.
    void Show() {
        panel->Create(frame);
        MoveWindow(panel->GetHwnd(), 8, 8, PropDlg::kWidth, 740, true);
        ShowWindow(panel->GetHwnd(), SW_SHOW);
        Pump();
    }
    // Input is sent to the frame rather than the control, so the point is converted to frame
    // coordinates before the move, press and release.
    void ClickAt(HWND control, int x, int y) {
        const POINT p = At(control, x, y);
        MouseAt(frame, p);
        Press(frame, p, true);
        Press(frame, p, false);
    }
    // Control `controlId` of the widget of entry `entryId`.
    HWND Item(int entryId, int controlId) const {
        // Gives null when the entry has no widget.
        PropControl* widget = panel->FindControl(entryId);
        return widget ? GetDlgItem(widget->GetWindow(), controlId) : nullptr;
    }
    template <typename T>
    T& Widget(int entryId) const {
        // Unchecked: the entry must have a widget and T must be its real class.
        return *static_cast<T*>(panel->FindControl(entryId));
    }
    // A point of a control in the frame's client coordinates.
    POINT At(HWND control, int x, int y) const {
        // Goes by way of screen coordinates, so nesting depth does not matter: with a control at
        // (30, 40) in the frame, (5, 5) becomes (35, 45).
        POINT p{x, y};
        ClientToScreen(control, &p);
        ScreenToClient(frame, &p);
        return p;
    }
    void Type(HWND edit, const std::string& text) {
        SetFocus(edit);
        Pump();
        // Selects everything so the first character typed replaces the old contents. Empty text
        // therefore deletes nothing.
        SendMessage(edit, dlg::EM_SETSEL, 0, -1);
        // The cast keeps bytes above 127 from turning into negative character codes.
        for (char c : text) Char(static_cast<unsigned char>(c));
    }
    std::string Log() {
        // Closed so that buffered output is in the file before it is read, then reopened so
        // logging can go on.
        gLog.Close();
        const std::string text = testsupport::ReadWholeFile(dir.File("log.txt"));
        gLog.Open(dir.File("log.txt").c_str());
        return text;
    }
    static std::string UndoText() {
        const char* t = gUndoHistory.GetUndoText();
        // A null result becomes an empty string, because building a std::string from null is
        // undefined.
        return t ? t : "";
    }

    // Members are destroyed in reverse order, so the directory outlives the program and panel
    // declared after it.
    testsupport::TempDir dir;
    HeadlessProgram program;
    HWND frame = nullptr;
    std::unique_ptr<PropDlg> panel;
};

}  // namespace proptest
