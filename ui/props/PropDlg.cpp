// The property panel. Sections: construction and the merged selection; building the widgets;
// value changes; refresh, layout and focus; window messages.

#include "ui/props/PropDlg.h"

#include <strings.h>

#include "app/App.h"
#include "app/Command.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/SceneCommands.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "ui/props/ArtWidgets.h"
#include "ui/props/ChoiceWidgets.h"
#include "ui/props/GroupWidgets.h"
#include "ui/props/NumberWidgets.h"
#include "ui/props/PropChangeCmd.h"
#include "ui/props/PropWidget.h"
#include "ui/props/TextWidgets.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinControls.h"

using namespace wnd;

namespace {

constexpr const char* kPanelClass = "PropDlg";

// This is 125 character heights: a gCharHeight of 16 gives 2000 pixels.
int PanelHeight() { return gCharHeight * 1000 / 8; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the merged selection

PropDlg::PropDlg(PropList* defaults, int classKey)
    : PropControl(kPanelId, nullptr, true), mList(defaults), mIsDefaultsPanel(true), mClassKey(classKey) {}

// Only handles and the class key are taken here. An empty selection or a null first object gives
// key 0.
PropDlg::PropDlg(const std::vector<Object*>& objects)
    : PropControl(kPanelId, nullptr, true),
      mIsDefaultsPanel(false),
      mObjects(HandlesOf(objects)),
      mClassKey(objects.empty() || !objects.front() ? 0 : objects.front()->GetClassKey()) {}

PropDlg::~PropDlg() {
    // Nothing a widget reports while it goes is an edit.
    mClosing = true;
    // A drag cut short (the panel replaced while a slider is held) leaves no previewed value
    // behind without an undo step: the preview is taken back, and the edit bracket closed.
    if (mPending) {
        // The preview is undone while the edit bracket is still open, as it was made inside it.
        mPending->Undo();
        mPending.reset();
    }
    EndEditing();
    // The widgets go while the panel is still a whole PropDlg, so calls they make up the tree
    // still reach its overrides. The base destructor would be too late for that.
    DeleteChildren();
    mTabOrder.clear();
}

std::unique_ptr<PropPanel> PropDlg::MakePanel(std::vector<Object*> objects) {
    // This only constructs the panel; the window and widgets come with Create.
    return std::make_unique<PropDlg>(objects);
}

std::unique_ptr<PropPanel> PropDlg::MakeAddForm(PropList& defaults, int classKey) {
    return std::make_unique<PropDlg>(&defaults, classKey);
}

const std::vector<Object*>& PropDlg::GetObjects() const {
    // The answer refers to a shared buffer that the next call overwrites, so callers in this class
    // that go on working with it take a copy.
    mResolved = ResolveObjects(mObjects);
    return mResolved;
}

void PropDlg::MergeSelection() {
    // The owned list is reused and cleared, and stays empty when no object is left.
    if (!mOwnedList) mOwnedList = std::make_unique<PropList>();
    mList = mOwnedList.get();
    mList->Clear();
    const std::vector<Object*> objects = GetObjects();
    if (objects.empty()) return;
    objects.front()->GetProps(*mList);
    // The first object's list is the one merged into; the rest go to `others`, shifted by one.
    // Three objects give two lists here, with objects[2] filling others[1].
    std::vector<PropList> others(objects.size() - 1);
    for (std::size_t i = 1; i < objects.size(); ++i) objects[i]->GetProps(others[i - 1]);
    MergePropLists(*mList, others);
}

void PropDlg::TakeList(std::unique_ptr<PropList> list) {
    // A list owned before is freed here, so pointers into it must not be kept across this call.
    mOwnedList = std::move(list);
    mList = mOwnedList.get();
}

void PropDlg::SetObjects(std::vector<Object*> objects) {
    // The widgets are not made again. Refresh pairs them with the new entries by index, so the
    // merged list must keep the order and types the widgets were built from.
    mObjects = HandlesOf(objects);
    MergeSelection();
    Refresh();
}

bool PropDlg::IsEmpty() const { return !mList || mList->Empty(); }

PropControl* PropDlg::FindControl(int id, int* index) const {
    // Children stand in list order, so for widgets made by Create the index is also that of the
    // entry in mList.
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        if (mChildren[i] && mChildren[i]->Id() == id) {
            if (index) *index = static_cast<int>(i);
            return mChildren[i];
        }
    }
    if (index) *index = static_cast<int>(mChildren.size());
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Building

void PropDlg::Create(HWND parent) {
    // The merge must come first because the loop below makes one widget per entry of mList. A
    // defaults panel already has its list, or none.
    if (!mIsDefaultsPanel) MergeSelection();
    RegisterSkinClass(kPanelClass, CS_HREDRAW | CS_VREDRAW);
    const int height = PanelHeight();
    if (!Window::Create(0, kPanelClass, "", WS_CHILD, RECT{0, 0, kWidth, height}, parent, kWindowId)) {
        App::Fatal("Error creating property dlg");
        return;
    }
    mLayoutRect = {kLayoutLeft, kLayoutTop, kLayoutRight, height};
    // Entries before the first group entry hang directly under the panel.
    mCurrentGroup = nullptr;
    if (mList) {
        for (const PropEntry& entry : mList->Entries()) AddWidget(entry);
    }
    mCurrentGroup = nullptr;
    // Until now OnControl has dropped reports, so initial values set by the widgets' constructors
    // do not count as edits.
    mBuilding = false;
}

PropControl* PropDlg::ValueParent() { return mCurrentGroup ? mCurrentGroup : this; }

void PropDlg::AddWidget(const PropEntry& entry) {
    PropControl* widget = nullptr;
    switch (entry.type) {
        case kPropTitle: widget = AddTitle(entry); break;
        case kPropGroup: widget = AddGroup(entry); break;
        case kPropStatic: widget = AddStatic(entry); break;
        case kPropString: widget = AddString(entry); break;
        case kPropNumber: widget = AddNumber(entry); break;
        case kPropTexture: widget = AddTexture(entry); break;
        case kPropModel: widget = AddModel(entry); break;
        case kPropStyle: widget = AddStyle(entry); break;
        case kPropButton: widget = AddButton(entry); break;
        case kPropToggle: widget = AddToggle(entry); break;
        case kPropCheckbox: widget = AddCheckbox(entry); break;
        case kPropList: widget = AddList(entry); break;
        case kPropColor: widget = AddColor(entry); break;
        case kPropCamera: widget = AddCamera(entry); break;
        case kPropText: widget = AddText(entry); break;
        case kPropRadio: widget = AddRadio(entry); break;
        default:
            App::Fatal("Invalid property type %d", entry.type);
            return;
    }
    // The panel lists each widget, even one whose parent is a group, because it owns them and
    // Refresh matches them to entries by position.
    AddChild(widget);
    if (widget && entry.type == kPropGroup) {
        mCurrentGroup = widget;
    } else if (widget && entry.type != kPropTitle && mCurrentGroup) {
        // The group lists the widget too, without owning it. A title, a group and two numbers make
        // four children of the panel and two of the group.
        mCurrentGroup->AddChild(widget);
    }
}

PropControl* PropDlg::AddTitle(const PropEntry& entry) {
    return new TitleGroup(this, entry.id, RECT{0, 0, kWidth, mLayoutRect.bottom}, entry.value, mClassKey);
}

PropControl* PropDlg::AddGroup(const PropEntry& entry) {
    // Only whether params is empty counts here, not what it says.
    return new UIGroup(this, entry.id, mLayoutRect, entry.value, !entry.params.empty());
}

PropControl* PropDlg::AddStatic(const PropEntry& entry) {
    return new UIStaticGroup(ValueParent(), entry.id, mLayoutRect, entry.value, entry.params);
}

PropControl* PropDlg::AddString(const PropEntry& entry) {
    return new StringGroup(ValueParent(), entry.id, mLayoutRect, entry.value, entry.params);
}

PropControl* PropDlg::AddNumber(const PropEntry& entry) {
    // Ranges, precision, label and unit kind are all packed in the entry's params text, and the
    // kind arrives as a plain number to be cast.
    const PropNumberParams p = entry.ParseNumberParams();
    return new FloatGroup(ValueParent(), entry.id, mLayoutRect, entry.value, p.min, p.max, p.sliderMin, p.sliderMax,
                          p.precision, p.label, static_cast<ValueKind>(p.kind));
}

PropControl* PropDlg::AddTexture(const PropEntry& entry) {
    return new TextureGroup(ValueParent(), entry.id, mLayoutRect, entry.value, entry.params, entry.extra);
}

PropControl* PropDlg::AddModel(const PropEntry& entry) {
    return new ModelGroup(ValueParent(), entry.id, mLayoutRect, entry.value, entry.params, entry.extra);
}

PropControl* PropDlg::AddStyle(const PropEntry& entry) {
    return new StyleGroup(ValueParent(), entry.id, mLayoutRect, entry.value, entry.params, entry.extra);
}

PropControl* PropDlg::AddButton(const PropEntry& entry) {
    // The flag is set by the text "1" alone; an empty or other text leaves it off.
    return new ButtonGroup(ValueParent(), entry.id, mLayoutRect, entry.value,
                           strcasecmp(entry.params.c_str(), "1") == 0);
}

PropControl* PropDlg::AddToggle(const PropEntry& entry) {
    return new ToggleGroup(ValueParent(), entry.id, mLayoutRect, 0, entry.value);
}

PropControl* PropDlg::AddCheckbox(const PropEntry& entry) {
    return new CheckboxGroup(ValueParent(), entry.id, mLayoutRect, entry.value, entry.params);
}

PropControl* PropDlg::AddList(const PropEntry& entry) {
    std::string label;
    std::vector<std::string> items;
    // Label and items share one entry text; Refresh splits it again to renew the items.
    entry.SplitList(label, items);
    return new ListboxGroup(ValueParent(), entry.id, mLayoutRect, entry.value, label, items);
}

PropControl* PropDlg::AddColor(const PropEntry& entry) {
    return new ColorGroup(ValueParent(), entry.id, mLayoutRect, ColorGroup::ParseColour(entry.value), entry.params);
}

PropControl* PropDlg::AddCamera(const PropEntry& entry) { return new CameraGroup(ValueParent(), entry.id, mLayoutRect); }

PropControl* PropDlg::AddText(const PropEntry& entry) {
    return new TextGroup(ValueParent(), entry.id, mLayoutRect, entry.value);
}

PropControl* PropDlg::AddRadio(const PropEntry& entry) {
    return new RadioGroup(ValueParent(), entry.id, mLayoutRect, entry.value, entry.params);
}

// ---------------------------------------------------------------------------------------------
// Value changes

void PropDlg::OnControl(int id, const std::string& text, bool final) {
    // Without these tests, building or deleting the widgets could be taken for user edits.
    if (mBuilding || mClosing || !mList) return;
    PropEntry* entry = mList->FindEntry(id);
    if (!entry) return;
    // Compared exactly: a change of case alone (a rename) is a change.
    if (entry->value == text && !mPending) return;
    // With a command pending even an equal text goes on: a drag's final report may repeat its last
    // preview, and must still reach the history and close the bracket.
    entry->value = text;
    // For a defaults panel, storing the text in the entry is the whole edit; objects, commands and
    // history take no part.
    if (!mIsDefaultsPanel) {
        const std::vector<Object*> objects = GetObjects();
        // The first preview opens the bracket and later ones find it open. A value that arrives
        // final at once, such as a typed one, needs none.
        if (!final && !mEditing) {
            for (Object* o : objects) o->BeginEdit(0);
            mEditing = true;
            // The handles are kept apart because SetObjects may replace mObjects during a drag,
            // and EndEdit must reach the objects that got BeginEdit.
            mEditingObjects = mObjects;
        }
        if (!mPending) {
            // The command is made before the first preview is applied, so it records the values
            // from before the drag. A drag from 10 over previews 11 and 12 to a final 13 uses one
            // command, whose undo returns to 10.
            mPending = std::make_unique<PropChangeCmd>(objects, id);
        } else if (final && mPending->Id() != id) {
            // The pending command holds another property's id, so giving it this text would set
            // the wrong property.
            App::Fatal("A control forget to call PropDlg::OnControl() with final set to 1");
            return;
        }
        mPending->SetNewText(text);
        if (!final) {
            mPending->Do();
        } else {
            // Releasing hands the command over and leaves mPending null, so the next report starts
            // a new one. The bracket closes only after that.
            gUndoHistory.Execute(mPending.release());
            EndEditing();
        }
    }
    Refresh();
}

void PropDlg::EndEditing() {
    if (!mEditing) return;
    // The flag is cleared first, so a nested call during EndEdit returns at once.
    mEditing = false;
    for (Object* o : ResolveObjects(mEditingObjects)) o->EndEdit();
    mEditingObjects.clear();
}

// ---------------------------------------------------------------------------------------------
// Refresh, layout and focus

void PropDlg::Refresh() {
    if (mList) {
        // After a new selection the list may be longer or shorter than the row of widgets; the
        // surplus on either side is left alone.
        const int n = std::min(mList->Size(), static_cast<int>(mChildren.size()));
        for (int i = 0; i < n; ++i) {
            PropControl* widget = mChildren[static_cast<std::size_t>(i)];
            if (!widget) continue;
            const PropEntry& entry = (*mList)[i];
            // With notify false the widget shows the text without reporting it, which would
            // otherwise lead back into OnControl and here again.
            widget->SetValue(entry.value, true, false);
            if (entry.type == kPropList) {
                std::string label;
                std::vector<std::string> items;
                entry.SplitList(label, items);
                // The cast relies on the pairing by index: AddWidget makes a ListboxGroup for each
                // entry of this type.
                static_cast<ListboxGroup*>(widget)->SetItems(items);
            }
        }
    }
    if (gScene) gScene->RequestViewRedraw();
}

void PropDlg::Layout() {
    // A size message can arrive while the window is being created, before there are widgets to
    // place.
    if (mChildren.empty() || !GetHwnd()) return;
    int y = kLayoutTop;
    if (PropControl* title = mChildren.front(); title && title->GetWindow()) {
        RECT r{};
        GetWindowRect(title->GetWindow(), &r);
        // Window rectangles are in screen coordinates, so the title's bottom is converted to the
        // panel's own. A bottom at 40 puts the first group at 46.
        POINT bottom{r.left, r.bottom};
        ScreenToClient(GetHwnd(), &bottom);
        y = bottom.y + kGroupGap;
    }
    for (std::size_t i = 1; i < mChildren.size(); ++i) {
        PropControl* child = mChildren[i];
        // Widgets that are not stacked are skipped, as their group places them.
        if (!child || !child->IsStacked() || !child->GetWindow()) continue;
        // The child arranges its own contents first, since that may change the height read next.
        child->Layout();
        RECT r{};
        GetWindowRect(child->GetWindow(), &r);
        MoveWindow(child->GetWindow(), mLayoutRect.left, y, RectWidth(r), RectHeight(r), true);
        RECT client{};
        GetClientRect(child->GetWindow(), &client);
        // The client rectangle starts at 0, so its bottom is the height. A group at 46 that is 80
        // high puts the next one at 132.
        y += client.bottom + kGroupGap;
    }
    // The frame's wood shows through the panel: it is painted again under it.
    if (const HWND parent = GetParent(GetHwnd())) {
        RECT r{};
        GetWindowRect(GetHwnd(), &r);
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ScreenToClient(parent, &tl);
        ScreenToClient(parent, &br);
        const RECT covered{tl.x, tl.y, br.x, br.y};
        InvalidateRect(parent, &covered, true);
    }
}

void PropDlg::FocusNext(PropControl* from) {
    const auto at = std::find(mTabOrder.begin(), mTabOrder.end(), from);
    if (at == mTabOrder.end()) return;
    const std::size_t start = static_cast<std::size_t>(at - mTabOrder.begin());
    const std::size_t n = mTabOrder.size();
    // The search starts after `from`, wraps around and tries `from` itself last. With three nodes
    // and `from` at 2, the order is 0, 1, 2.
    for (std::size_t k = 1; k <= n; ++k) {
        PropControl* node = mTabOrder[(start + k) % n];
        if (node && node->AcceptsFocus() && node->GetWindow() && IsWindowEnabled(node->GetWindow())) {
            node->TakeFocus();
            return;
        }
    }
}

int PropDlg::Register(PropControl* node) {
    // Registering a node again answers its first place, so it takes one stop in the Tab order.
    const auto at = std::find(mTabOrder.begin(), mTabOrder.end(), node);
    if (at != mTabOrder.end()) return static_cast<int>(at - mTabOrder.begin());
    mTabOrder.push_back(node);
    return static_cast<int>(mTabOrder.size()) - 1;
}

// ---------------------------------------------------------------------------------------------
// Window messages

LRESULT PropDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE: {
            // Default handling comes first, so Layout works after the size change has been
            // processed.
            const LRESULT result = Default(msg, wParam, lParam);
            Layout();
            return result;
        }
        case WM_ERASEBKGND:
            // Answering 1 tells Windows the background is done; WM_PAINT draws the wood, without a
            // flash of another colour before it.
            return 1;
        case WM_PAINT:
            // The wood lines up with the frame's around the panel (both are aligned to the
            // screen), so the panel reads as part of the frame.
            PaintOnWood(GetHwnd());
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Clicks on the bare panel end here and get no default handling.
            return 0;
        default:
            return Default(msg, wParam, lParam);
    }
}
