// Menus and accelerators. Sections: the menu objects and their items; the bars over top-level
// windows; the popup window and the modal tracking loop; accelerators; pre-translation.

#include "platform/dialog/Menu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/Resources.h"
#include "platform/window/Display.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/VirtualKeys.h"

namespace dlg {

using namespace wnd;

// Keeps menus as heap objects behind handles, shows them as bars and popups, and turns clicks and
// keys into WM_COMMAND messages. A bar click or Alt with a mnemonic posts a private message; when
// the message loop passes it to PreTranslateMenuMessage, TrackBar runs Track once for each popup
// the user visits along the bar. Track is a nested message loop whose state is a Tracking on the
// caller's stack, reached by the window procedure through gTracking. The mouse and key handlers
// write the outcome into that state, which ends the loop. Handles are checked against sets of live
// objects, and bars of dead windows or menus are dropped when next looked up.
struct MenuItem {
    int id = 0;
    std::string text;
    unsigned flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    HMENU popup = nullptr;
};

struct Menu {
    bool bar = false;
    std::vector<MenuItem> items;
};

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

namespace {

// Handed out here and not destroyed yet: a stale or foreign handle is refused, not followed.
std::set<HMENU>& LiveMenus() {
    static std::set<HMENU> menus;
    return menus;
}

std::set<HACCEL>& LiveTables() {
    static std::set<HACCEL> tables;
    return tables;
}

HMENU NewMenu(bool bar) {
    // The menu stays allocated until DestroyMenu is called on it or on a menu that holds it as a
    // popup.
    auto* menu = new Menu;
    menu->bar = bar;
    LiveMenus().insert(menu);
    return menu;
}

// The item `item` names: by position in `menu`, or by command anywhere below it.
MenuItem* FindItem(HMENU menu, unsigned item, unsigned flags, HMENU* owner = nullptr, int* position = nullptr) {
    // The check is repeated at each level of the search, so a popup destroyed on its own is passed
    // over instead of being followed.
    if (!IsMenu(menu)) return nullptr;
    // A position counts only within the given menu and never reaches into its popups.
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size()) return nullptr;
        if (owner) *owner = menu;
        if (position) *position = static_cast<int>(item);
        return &menu->items[item];
    }
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& it = menu->items[i];
        // Popups and separators keep id 0, so they are left out here; otherwise a search for
        // command 0 could match them.
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == static_cast<int>(item)) {
            if (owner) *owner = menu;
            if (position) *position = static_cast<int>(i);
            return &it;
        }
        if (it.popup) {
            // The search goes depth first in item order, so with duplicate ids the first one met
            // wins. The pointer it returns leads into a vector and is valid only until that menu
            // gains or loses an item.
            if (MenuItem* found = FindItem(it.popup, item, flags, owner, position)) return found;
        }
    }
    return nullptr;
}

MenuItem MakeItem(unsigned flags, std::uintptr_t idOrPopup, const std::string& text) {
    MenuItem item;
    // Only the bits that describe the item are stored. Addressing bits such as MF_BYPOSITION
    // belong to the call and would otherwise come back from GetMenuState.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
    } else if (!(flags & MF_SEPARATOR)) {
        item.id = static_cast<int>(idOrPopup);
    }
    if (!(flags & MF_SEPARATOR)) item.text = text;
    return item;
}

// Grayed items count as selectable: they can be highlighted and reported to the owner, and it is
// Choose that refuses them.
bool Selectable(const MenuItem& item) { return !(item.flags & MF_SEPARATOR); }
bool Enabled(const MenuItem& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED)); }

// The letter after the first single '&', upper case; 0 when none.
int Mnemonic(const std::string& text) {
    // Writing the bound as i + 1 < size keeps an empty text from underflowing and ignores a
    // trailing '&'. In "Save && E&xit" the pair is skipped as a literal ampersand and the answer
    // is 'X', which equals the virtual key code of that letter, so callers can compare it with
    // wParam directly.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        const char c = text[i + 1];
        return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : static_cast<unsigned char>(c);
    }
    return 0;
}

// Drawing ------------------------------------------------------------------------------------

constexpr gdi::COLORREF kMenuFace = gdi::RGB(240, 240, 240);
constexpr gdi::COLORREF kMenuBorder = gdi::RGB(151, 151, 151);
constexpr gdi::COLORREF kHotFace = gdi::RGB(204, 228, 247);
constexpr gdi::COLORREF kHotEdge = gdi::RGB(153, 201, 239);
constexpr gdi::COLORREF kText = gdi::RGB(0, 0, 0);
constexpr gdi::COLORREF kGrayText = gdi::RGB(109, 109, 109);
constexpr gdi::COLORREF kSeparator = gdi::RGB(215, 215, 215);
constexpr int kBarItemPadding = 7;
constexpr int kCheckColumn = 24;
constexpr int kKeyGap = 28;
constexpr int kRightMargin = 18;
constexpr int kSeparatorHeight = 7;

const gdi::Font* MenuFont() { return gdi::GetDefaultGuiFont(); }

int LineHeight() {
    const gdi::Font* font = MenuFont();
    // Without a font the layout still works: lines are 13 pixels high and TextWidth allows 6
    // pixels per byte.
    return font ? font->Metrics().height : 13;
}

int BarHeight() { return LineHeight() + 7; }
int ItemHeight() { return LineHeight() + 9; }

// The width of a text as drawn with its '&' prefixes.
int TextWidth(const std::string& text) {
    const gdi::Font* font = MenuFont();
    if (!font) return static_cast<int>(text.size()) * 6;
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A prefix '&' is dropped and the character after it kept, so "&File" is measured as
        // "File" and "&&" as one '&'. A lone '&' at the end is measured as it stands.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return font->TextWidth(gdi::DecodeUtf8(shown));
}

// Splits at the first tab into the label and the key hint: "Open\tCtrl+O" gives "Open" and
// "Ctrl+O". Without a tab the hint is empty and PopupLayout reserves no space for it.
std::pair<std::string, std::string> SplitKey(const std::string& text) {
    const std::size_t tab = text.find('\t');
    if (tab == std::string::npos) return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

// The items' rectangles of a bar (in the bar's strip) and of a popup (in its client area).
std::vector<RECT> BarLayout(HMENU menu) {
    // Each item gets a rectangle, so an index here is also an index into menu->items; painting and
    // hit testing rely on that. A first item whose text is 30 pixels wide spans x 2 to 46, and the
    // next begins at 46.
    std::vector<RECT> rects;
    int x = 2;
    for (const MenuItem& item : menu->items) {
        const int w = TextWidth(item.text) + 2 * kBarItemPadding;
        rects.push_back({x, 1, x + w, BarHeight() - 1});
        x += w;
    }
    return rects;
}

// The first pass finds the widest label and the widest key hint, the second stacks the rows.
// Separators get a rectangle too, which keeps indexes equal to item positions.
std::vector<RECT> PopupLayout(HMENU menu, SIZE* size) {
    int textWidth = 0, keyWidth = 0;
    for (const MenuItem& item : menu->items) {
        const auto [text, key] = SplitKey(item.text);
        textWidth = std::max(textWidth, TextWidth(text));
        if (!key.empty()) keyWidth = std::max(keyWidth, TextWidth(key));
    }
    // With labels up to 50 and hints up to 30 pixels this is 2 + 24 + 50 + 28 + 30 + 18 + 2 = 154;
    // without any hint the gap goes as well and 96 remain.
    const int width = 2 + kCheckColumn + textWidth + (keyWidth ? kKeyGap + keyWidth : 0) + kRightMargin + 2;
    std::vector<RECT> rects;
    int y = 3;
    for (const MenuItem& item : menu->items) {
        const int h = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : ItemHeight();
        rects.push_back({3, y, width - 3, y + h});
        y += h;
    }
    // The height ends 3 pixels below the last row. With 13-pixel lines, two items around a
    // separator give 3 + 22 + 7 + 22 + 3 = 57.
    if (size) *size = {std::max(width, 60), y + 3};
    return rects;
}

void DrawItemText(gdi::DC& dc, const std::string& text, RECT r, unsigned format, gdi::COLORREF colour) {
    dc.SetTextColor(colour);
    gdi::DrawText(dc, text, r, format | gdi::DT_SINGLELINE | gdi::DT_VCENTER);
}

// The tick of a checked item, drawn as two strokes.
void DrawCheck(gdi::DC& dc, const RECT& column, gdi::COLORREF colour) {
    const int cx = (column.left + column.right) / 2 - 1;
    const int cy = (column.top + column.bottom) / 2;
    // Three steps go down to the right, then five go up. Both strokes are two pixels high and meet
    // at cy + 1, so the tick has no gap.
    for (int i = 0; i < 3; ++i) gdi::FillSolidRect(dc, {cx - 3 + i, cy - 1 + i, cx - 2 + i, cy + 1 + i}, colour);
    for (int i = 0; i < 5; ++i) gdi::FillSolidRect(dc, {cx + i, cy + 1 - i, cx + i + 1, cy + 3 - i}, colour);
}

}  // namespace

// Menus ----------------------------------------------------------------------------------------

HMENU CreateMenu() { return NewMenu(true); }
HMENU CreatePopupMenu() { return NewMenu(false); }

// Compares the handle value with the set and does not dereference it, so a handle that was already
// destroyed can be tested.
bool IsMenu(HMENU menu) { return menu && LiveMenus().count(menu) != 0; }

bool DestroyMenu(HMENU menu) {
    if (!IsMenu(menu)) return false;
    // The handle leaves the set before the popups are visited, so a menu that is reached again
    // through its own popups is refused by IsMenu and not deleted twice.
    LiveMenus().erase(menu);
    for (MenuItem& item : menu->items) {
        if (item.popup) DestroyMenu(item.popup);
    }
    delete menu;
    return true;
}

bool AppendMenu(HMENU menu, unsigned flags, std::uintptr_t idOrPopup, const std::string& text) {
    if (!IsMenu(menu)) return false;
    // A popup must be live when it is attached. From then on it belongs to this menu, since
    // DestroyMenu and DeleteMenu destroy it along with its item.
    if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<HMENU>(idOrPopup))) return false;
    menu->items.push_back(MakeItem(flags, idOrPopup, text));
    return true;
}

bool InsertMenu(HMENU menu, unsigned position, unsigned flags, std::uintptr_t idOrPopup, const std::string& text) {
    if (!IsMenu(menu)) return false;
    if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<HMENU>(idOrPopup))) return false;
    HMENU owner = menu;
    int at = static_cast<int>(menu->items.size());
    if (flags & MF_BYPOSITION) {
        // A position beyond the last item, such as 9 in a menu of 4, becomes 4 and appends.
        at = std::min<int>(static_cast<int>(position), at);
    } else if (!FindItem(menu, position, MF_BYCOMMAND, &owner, &at)) {
        owner = menu;
        at = static_cast<int>(menu->items.size());
    }
    owner->items.insert(owner->items.begin() + at, MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
    return true;
}

bool DeleteMenu(HMENU menu, unsigned item, unsigned flags) {
    HMENU owner = nullptr;
    int position = 0;
    MenuItem* found = FindItem(menu, item, flags, &owner, &position);
    if (!found) return false;
    // The popup is destroyed while `found` still points at the item; the erase below shifts the
    // vector and ends the use of that pointer.
    if (found->popup) DestroyMenu(found->popup);
    owner->items.erase(owner->items.begin() + position);
    return true;
}

HMENU LoadMenu(int resourceId) {
    const res::MenuResource* resource = res::LoadMenuResource(resourceId);
    if (!resource) return nullptr;
    HMENU top = CreateMenu();
    // Entries come as a flat list with depths. For File (popup, 0), Open (1), Help (popup, 0):
    // File is added to the top menu and pushed, Open goes to open[1], which is File, and Help cuts
    // the stack back to the top menu before it is added there.
    std::vector<HMENU> open = {top};  // the menu of each depth
    for (std::size_t i = 0; i < resource->itemCount; ++i) {
        const res::MenuItemResource& r = resource->items[i];
        const std::size_t depth = static_cast<std::size_t>(std::max(0, r.depth));
        if (depth >= open.size()) continue;  // the compiler keeps the depths in order
        // Closes the popups deeper than this entry, so the next push_back lands exactly at depth +
        // 1.
        open.resize(depth + 1);
        if (r.flags & res::kMenuPopup) {
            HMENU popup = CreatePopupMenu();
            AppendMenu(open[depth], MF_POPUP | (r.flags & MF_GRAYED), reinterpret_cast<std::uintptr_t>(popup), r.text);
            open.push_back(popup);
        } else {
            AppendMenu(open[depth], r.flags, static_cast<std::uintptr_t>(r.id), r.text ? r.text : "");
        }
    }
    return top;
}

int GetMenuItemCount(HMENU menu) { return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1; }

// Answers -1 for a bad handle or position and also for popups and separators, which have no
// command of their own.
int GetMenuItemID(HMENU menu, int position) {
    if (!IsMenu(menu) || position < 0 || position >= static_cast<int>(menu->items.size())) return -1;
    const MenuItem& item = menu->items[static_cast<std::size_t>(position)];
    return (item.flags & (MF_POPUP | MF_SEPARATOR)) ? -1 : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    if (!IsMenu(menu) || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
    return menu->items[static_cast<std::size_t>(position)].popup;
}

std::string GetMenuString(HMENU menu, unsigned item, unsigned flags) {
    // An empty answer can mean that there is no such item, that it is a separator, or that its
    // text is empty.
    const MenuItem* found = FindItem(menu, item, flags);
    return found ? found->text : std::string();
}

bool SetMenuItemText(HMENU menu, unsigned item, unsigned flags, const std::string& text) {
    MenuItem* found = FindItem(menu, item, flags);
    if (!found || (found->flags & MF_SEPARATOR)) return false;
    found->text = text;
    return true;
}

// `flags` carries both how the item is addressed and its new state; leaving out MF_CHECKED clears
// the tick. The answer is the old state, so 0 means it was unticked and kMenuStateFailed that
// there is no such item. Nothing is redrawn here.
unsigned CheckMenuItem(HMENU menu, unsigned item, unsigned flags) {
    MenuItem* found = FindItem(menu, item, flags);
    if (!found) return kMenuStateFailed;
    const unsigned previous = found->flags & MF_CHECKED;
    found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

unsigned EnableMenuItem(HMENU menu, unsigned item, unsigned flags) {
    MenuItem* found = FindItem(menu, item, flags);
    if (!found) return kMenuStateFailed;
    const unsigned previous = found->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so flags with neither of them enable the item. A change to
    // a bar item shows once the bar is redrawn, for instance through DrawMenuBar.
    found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

unsigned GetMenuState(HMENU menu, unsigned item, unsigned flags) {
    const MenuItem* found = FindItem(menu, item, flags);
    return found ? found->flags : kMenuStateFailed;
}

// Bars -----------------------------------------------------------------------------------------

namespace {

struct BarState {
    HMENU menu = nullptr;
    int open = -1;  // the item whose popup is open
};

std::map<HWND, BarState>& Bars() {
    static std::map<HWND, BarState> bars;
    return bars;
}

// The one place where entries of dead windows or destroyed menus are removed. The pointer it
// returns stays good only while the entry exists, so code that sends messages in between has to
// ask again.
BarState* BarOf(HWND window) {
    auto it = Bars().find(window);
    if (it == Bars().end()) return nullptr;
    if (!IsWindow(window) || !IsMenu(it->second.menu)) {
        Bars().erase(it);
        return nullptr;
    }
    return &it->second;
}

// The bar's click and Alt + mnemonic open it from the message loop (PreTranslateMenuMessage),
// never inside the system's event translation: this private message carries the request.
constexpr UINT kMsgOpenBar = 0x03F0;

void PaintBar(HWND window, const DrawContext& context, int width) {
    BarState* state = BarOf(window);
    gdi::DC dc(context);
    // The strip is filled before the state is checked, so it is still painted when the menu has
    // been destroyed but the window keeps its bar.
    gdi::FillSolidRect(dc, {0, 0, width, BarHeight()}, kMenuFace);
    if (!state) return;
    dc.SelectFont(MenuFont());
    dc.SetBkMode(gdi::TRANSPARENT);
    const std::vector<RECT> rects = BarLayout(state->menu);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MenuItem& item = state->menu->items[i];
        if (static_cast<int>(i) == state->open) {
            gdi::FillSolidRect(dc, rects[i], kHotFace);
            gdi::Draw3dRect(dc, rects[i], kHotEdge, kHotEdge);
        }
        RECT r = rects[i];
        DrawItemText(dc, item.text, r, gdi::DT_CENTER, Enabled(item) ? kText : kGrayText);
    }
}

void BarMouse(HWND window, UINT message, POINT point) {
    if (message != WM_LBUTTONDOWN) return;
    BarState* state = BarOf(window);
    if (!state) return;
    const std::vector<RECT> rects = BarLayout(state->menu);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // Only a request is posted, with the item in wParam. The lParam of 0 marks the mouse, so
        // TrackBar opens the popup without a preselected item.
        if (PtInRect(rects[i], point)) PostMessage(window, kMsgOpenBar, i, 0);
    }
}

}  // namespace

bool SetMenu(HWND window, HMENU menu) {
    // Only top-level windows can carry a bar; a window with WS_CHILD is refused.
    if (!IsWindow(window) || GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD) return false;
    if (menu && !IsMenu(menu)) return false;
    if (!menu) {
        // Detaching or replacing a bar does not destroy the menu, which remains the caller's to
        // free.
        Bars().erase(window);
        return SetTopBar(window, nullptr);
    }
    Bars()[window] = BarState{menu, -1};
    auto bar = std::make_shared<TopBar>();
    // The height is taken from the font once, when the bar is attached.
    bar->height = BarHeight();
    bar->paint = &PaintBar;
    bar->mouse = &BarMouse;
    return SetTopBar(window, std::move(bar));
}

HMENU GetMenu(HWND window) {
    BarState* state = BarOf(window);
    return state ? state->menu : nullptr;
}

bool DrawMenuBar(HWND window) {
    if (!BarOf(window)) return false;
    RedrawTopBar(window);
    return true;
}

// Tracking -------------------------------------------------------------------------------------

namespace {

constexpr const char* kPopupClass = "#32768";

// The state of one open popup. The key and mouse handlers only fill in chosen or switchTo and set
// done; Track's loop sees done and closes the window, and TrackBar reads switchTo to go on with
// the neighbouring item.
struct Tracking {
    HWND owner = nullptr;
    HMENU menu = nullptr;
    HWND popup = nullptr;
    std::vector<RECT> rects;  // the items', in the popup's client area
    int hot = -1;
    bool rightButton = false;
    // Opened from a bar: its window and the item, and the item the user moved to (-1: none).
    HWND barWindow = nullptr;
    int barItem = -1;
    int switchTo = -1;
    bool done = false;
    // 0 stands for nothing chosen, so a command with id 0 cannot be told apart from a dismissed
    // menu.
    int chosen = 0;
};

// The popup being tracked, null when none is. It also serves as the guard that keeps
// TrackPopupMenu and TrackBar from starting a second one.
Tracking* gTracking = nullptr;

MenuHook& Hook() {
    static MenuHook hook;
    return hook;
}

LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Erasing is reported as done because WM_PAINT fills the whole client area itself; a separate
    // erase could flicker.
    if (msg == WM_ERASEBKGND) return 1;
    if (msg != WM_PAINT) return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    if (!BeginPaint(hwnd, &ps)) return 0;
    // The window procedure is shared by the class, so it draws only for the popup that is being
    // tracked now.
    if (ps.dc.IsValid() && gTracking && gTracking->popup == hwnd) {
        const Tracking& t = *gTracking;
        gdi::DC dc(ps.dc);
        RECT client;
        GetClientRect(hwnd, &client);
        gdi::FillSolidRect(dc, client, kMenuFace);
        gdi::Draw3dRect(dc, client, kMenuBorder, kMenuBorder);
        dc.SelectFont(MenuFont());
        dc.SetBkMode(gdi::TRANSPARENT);
        // The rectangles were computed once, when the popup opened, and are matched to the items
        // by index. The number of items must therefore not change while the popup is shown.
        for (std::size_t i = 0; i < t.rects.size(); ++i) {
            const MenuItem& item = t.menu->items[i];
            const RECT r = t.rects[i];
            if (item.flags & MF_SEPARATOR) {
                const int y = (r.top + r.bottom) / 2;
                gdi::FillSolidRect(dc, {r.left + kCheckColumn, y, r.right, y + 1}, kSeparator);
                continue;
            }
            if (static_cast<int>(i) == t.hot) {
                gdi::FillSolidRect(dc, r, kHotFace);
                gdi::Draw3dRect(dc, r, kHotEdge, kHotEdge);
            }
            const gdi::COLORREF colour = Enabled(item) ? kText : kGrayText;
            if (item.flags & MF_CHECKED) DrawCheck(dc, {r.left, r.top, r.left + kCheckColumn, r.bottom}, colour);
            const auto [text, key] = SplitKey(item.text);
            RECT textRect{r.left + kCheckColumn, r.top, r.right - kRightMargin, r.bottom};
            DrawItemText(dc, text, textRect, gdi::DT_LEFT, colour);
            // The hint shares the label's rectangle but is right aligned; PopupLayout made the row
            // wide enough to keep kKeyGap between them. DT_NOPREFIX makes a '&' in a hint appear
            // as itself.
            if (!key.empty()) DrawItemText(dc, key, textRect, gdi::DT_RIGHT | gdi::DT_NOPREFIX, colour);
        }
    }
    EndPaint(hwnd, &ps);
    return 0;
}

void RegisterPopupClass() {
    static bool registered = false;
    // Registers again if the class has disappeared since the first time.
    if (registered && GetClassInfo(kPopupClass, nullptr)) return;
    WNDCLASS cls;
    cls.name = kPopupClass;
    cls.proc = &PopupProc;
    cls.cursor = LoadSystemCursor(IDC_ARROW);
    RegisterClass(cls);
    registered = true;
}

void Select(Tracking& t, int index) {
    // Without this, every mouse move within one item would repaint the popup and notify the owner
    // again.
    if (index == t.hot) return;
    t.hot = index;
    if (t.popup) InvalidateRect(t.popup, nullptr, true);
    if (index < 0) return;
    const MenuItem& item = t.menu->items[static_cast<std::size_t>(index)];
    const unsigned flags = (item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP)) | MF_HILITE;
    // WM_MENUSELECT names a popup item by its position and a command by its id; MF_POPUP in the
    // flags tells the owner which one it got.
    const WPARAM which = (item.flags & MF_POPUP) ? static_cast<WPARAM>(index) : static_cast<WPARAM>(item.id);
    SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(static_cast<int>(which), static_cast<int>(flags)),
                reinterpret_cast<LPARAM>(t.menu));
}

void Choose(Tracking& t, int index) {
    if (index < 0) return;
    const MenuItem& item = t.menu->items[static_cast<std::size_t>(index)];
    // A refused item leaves done unset, so clicking a grayed entry keeps the menu open.
    if (!Selectable(item) || !Enabled(item) || (item.flags & MF_POPUP)) return;
    t.chosen = item.id;
    t.done = true;
}

void Step(Tracking& t, int direction) {
    const int n = static_cast<int>(t.menu->items.size());
    int at = t.hot;
    for (int tries = 0; tries < n; ++tries) {
        // With no highlight, down starts at the first item and up at the last. Adding n keeps the
        // remainder from going negative: in a menu of 4, up from 0 gives (0 - 1 + 4) % 4 = 3. The
        // limit on tries ends the search in a menu made only of separators.
        at = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
        if (Selectable(t.menu->items[static_cast<std::size_t>(at)])) {
            Select(t, at);
            return;
        }
    }
}

int ItemAt(const Tracking& t, POINT screen) {
    POINT p = screen;
    ScreenToClient(t.popup, &p);
    for (std::size_t i = 0; i < t.rects.size(); ++i) {
        // A separator answers -1 just like empty space, so moving onto it clears the highlight.
        if (PtInRect(t.rects[i], p) && Selectable(t.menu->items[i])) return static_cast<int>(i);
    }
    return -1;
}

// The bar item under a screen point, -1 when none.
int BarItemAt(HWND window, POINT screen) {
    BarState* state = window ? BarOf(window) : nullptr;
    if (!state) return -1;
    RECT frame;
    GetWindowRect(window, &frame);
    // Bar rectangles are relative to the strip, whose origin is taken to be the top left corner of
    // the window frame.
    const POINT p{screen.x - frame.left, screen.y - frame.top};
    const std::vector<RECT> rects = BarLayout(state->menu);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (PtInRect(rects[i], p)) return static_cast<int>(i);
    }
    return -1;
}

void OnKey(Tracking& t, int vk) {
    switch (vk) {
        case VK_ESCAPE: t.done = true; return;
        case VK_UP: Step(t, -1); return;
        case VK_DOWN: Step(t, 1); return;
        case VK_RETURN: Choose(t, t.hot); return;
        case VK_LEFT:
        case VK_RIGHT:
            if (t.barWindow) {
                const int n = GetMenuItemCount(GetMenu(t.barWindow));
                // Wraps around the bar: with 3 items, left from 0 gives (0 + 2) % 3 = 2 and right
                // from 2 gives 3 % 3 = 0. Setting done closes this popup, after which TrackBar
                // opens the one in switchTo.
                if (n > 0) t.switchTo = (t.barItem + (vk == VK_LEFT ? n - 1 : 1)) % n;
                t.done = true;
            }
            return;
        case VK_F1: {
            HELPINFO info{HELPINFO_MENUITEM, t.hot >= 0 ? t.menu->items[static_cast<std::size_t>(t.hot)].id : 0};
            // The structure lives on this stack frame, so the message has to be sent; a posted one
            // would arrive after it was gone.
            SendMessage(t.owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            return;
        }
        default: break;
    }
    if (vk < '0' || vk > 'Z') return;
    for (std::size_t i = 0; i < t.menu->items.size(); ++i) {
        const MenuItem& item = t.menu->items[i];
        if (Selectable(item) && Mnemonic(item.text) == vk) {
            // The item is highlighted first, so the owner gets WM_MENUSELECT before the choice,
            // and a grayed match is at least shown. The first match wins when items share a
            // letter.
            Select(t, static_cast<int>(i));
            Choose(t, static_cast<int>(i));
            return;
        }
    }
}

void OnMouse(Tracking& t, UINT message, POINT screen) {
    const int item = ItemAt(t, screen);
    RECT popupRect;
    GetWindowRect(t.popup, &popupRect);
    const bool inside = PtInRect(popupRect, screen);
    if (message == WM_MOUSEMOVE) {
        if (inside) {
            // `item` is -1 on the border and on separators. Outside the popup the highlight is
            // left as it was, so the pointer may travel to the bar without losing it.
            Select(t, item);
        } else if (t.barWindow) {
            const int bar = BarItemAt(t.barWindow, screen);
            if (bar >= 0 && bar != t.barItem) {
                t.switchTo = bar;
                t.done = true;
            }
        }
        return;
    }
    const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    // Items are chosen on release, which lets the user press, drag and let go. The right button
    // counts only when the caller passed TPM_RIGHTBUTTON.
    const bool up = message == WM_LBUTTONUP || (t.rightButton && message == WM_RBUTTONUP);
    if (down && !inside) {
        // A click elsewhere dismisses the menu; on another item of its bar it opens that one.
        const int bar = t.barWindow ? BarItemAt(t.barWindow, screen) : -1;
        // A press on the bar item that is already open leaves switchTo at -1, so the menu closes
        // and does not reopen.
        if (bar >= 0 && bar != t.barItem) t.switchTo = bar;
        t.done = true;
        return;
    }
    if (up && inside) Choose(t, item);
}

// Runs one popup; answers the command chosen (0: none).
int Track(Tracking& t, int x, int y) {
    RegisterPopupClass();
    // Sent before anything is measured, so the owner can still tick, gray or add items. Its
    // handler may also empty or destroy the menu, which is why the next line checks again.
    SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(t.menu), MAKELPARAM(std::max(0, t.barItem), 0));
    if (!IsMenu(t.menu) || t.menu->items.empty()) return 0;
    SIZE size{};
    t.rects = PopupLayout(t.menu, &size);
    // Kept on the desktop: below or above the point, left of it when there is no room right.
    const RECT desk = GetDesktopRect();
    // With a desktop 1920 wide, a 154-pixel popup asked for at 1850 moves to 1696, ending at the
    // point. Vertically it slides up until it touches the bottom edge instead.
    if (x + size.cx > desk.right) x = std::max(desk.left, x - size.cx);
    if (y + size.cy > desk.bottom) y = std::max(desk.top, desk.bottom - size.cy);
    Tracking* outer = gTracking;
    // Must be set before the window is first painted, because PopupProc draws only from this
    // state. Every way out from here has to put `outer` back.
    gTracking = &t;
    t.popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, x, y, size.cx, size.cy,
                             t.owner, 0);
    if (!t.popup) {
        gTracking = outer;
        return 0;
    }
    ShowWindow(t.popup, SW_SHOWNOACTIVATE);
    UpdateWindow(t.popup);
    const HWND previousCapture = GetCapture();
    // The capture brings in mouse messages from outside the popup too, which OnMouse needs to
    // dismiss the menu or to move along the bar.
    SetCapture(t.popup);
    if (t.hot >= 0) {
        const int first = t.hot;
        // Select ignores an unchanged index, so a preselected item is cleared first; otherwise the
        // owner would get no WM_MENUSELECT for it.
        t.hot = -1;
        Select(t, first);
    }
    // A handler run by the dispatch below may destroy the popup, for example along with its owner,
    // and the loop then ends as well.
    while (!t.done && IsWindow(t.popup)) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (Hook()) {
                Hook()(t.popup, t.menu);
                // With a hook in place the loop never waits: if the hook neither finished the menu
                // nor left a message in the queue, tracking ends instead of spinning forever.
                if (!t.done && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) t.done = true;
            } else if (!WaitMessage(-1)) {
                t.done = true;
            }
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The quit message was taken out of the queue here, so it is posted again for the loop
            // that runs outside this one.
            PostQuitMessage(static_cast<int>(msg.wParam));
            t.done = true;
            break;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            OnKey(t, static_cast<int>(msg.wParam));
            continue;
        }
        // Drops the character and key-up messages, so the focused window does not see typing meant
        // for the menu, and requests to open a bar, which must not take effect while a popup is
        // up.
        if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) || msg.message == kMsgOpenBar) continue;
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL) {
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            // The coordinates are relative to the window that got the message, which may not be
            // the popup, so they are brought to the screen before any comparison.
            ClientToScreen(msg.hwnd, &p);
            OnMouse(t, msg.message, p);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Releases the capture only if the popup still holds it, since a handler may have moved it,
    // then gives it back to the earlier owner if that window still exists.
    if (GetCapture() == t.popup) ReleaseCapture();
    if (previousCapture && IsWindow(previousCapture)) SetCapture(previousCapture);
    if (IsWindow(t.popup)) DestroyWindow(t.popup);
    t.popup = nullptr;
    gTracking = outer;
    return t.chosen;
}

// Opens the bar's item and follows the user along the bar until a command is chosen or the bar
// is left; the command is posted to the window.
void TrackBar(HWND window, int item, bool byKeyboard) {
    BarState* state = BarOf(window);
    if (!state || gTracking) return;
    SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(state->menu), 0);
    int chosen = 0;
    // The state is looked up again on every round because the messages sent on the way can remove
    // the bar or shorten its menu.
    while (item >= 0 && (state = BarOf(window)) && item < static_cast<int>(state->menu->items.size())) {
        state->open = item;
        RedrawTopBar(window);
        const MenuItem& barItem = state->menu->items[static_cast<std::size_t>(item)];
        SendMessage(window, WM_MENUSELECT, MAKEWPARAM(item, static_cast<int>(MF_POPUP | MF_HILITE)),
                    reinterpret_cast<LPARAM>(state->menu));
        Tracking t;
        t.owner = window;
        t.menu = barItem.popup;
        t.barWindow = window;
        t.barItem = item;
        // An item without a popup, or a disabled one, ends tracking; the code after the loop
        // removes its highlight.
        if (!t.menu || !Enabled(barItem)) break;
        // Opened from the keyboard, each popup starts with its first selectable item highlighted,
        // also after moving along the bar with the arrow keys.
        if (byKeyboard) {
            for (std::size_t i = 0; i < t.menu->items.size(); ++i) {
                if (Selectable(t.menu->items[i])) {
                    t.hot = static_cast<int>(i);
                    break;
                }
            }
        }
        RECT frame;
        GetWindowRect(window, &frame);
        const std::vector<RECT> rects = BarLayout(state->menu);
        const RECT r = rects[static_cast<std::size_t>(item)];
        chosen = Track(t, frame.left + r.left, frame.top + r.bottom);
        // A chosen command ends the walk. Otherwise switchTo names the next bar item, or is -1
        // when the menu was dismissed.
        item = chosen ? -1 : t.switchTo;
    }
    if ((state = BarOf(window))) {
        state->open = -1;
        RedrawTopBar(window);
    }
    // Flags of 0xFFFF with no menu are the platform's signal that the menu has closed, so the
    // owner can reset things such as a status text.
    SendMessage(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    // Posted, so the command runs from the message loop once the bar has been closed and tracking
    // is over.
    if (chosen) PostMessage(window, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

}  // namespace

int TrackPopupMenu(HMENU menu, unsigned flags, int x, int y, HWND owner) {
    if (!IsMenu(menu) || !IsWindow(owner) || gTracking) return 0;
    Tracking t;
    t.owner = owner;
    t.menu = menu;
    t.rightButton = (flags & TPM_RIGHTBUTTON) != 0;
    const int chosen = Track(t, x, y);
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    // With TPM_RETURNCMD the caller gets the command id and nothing is posted. Without it the
    // answer is only 1 or 0 for whether something was chosen.
    if (flags & TPM_RETURNCMD) return chosen;
    if (chosen) PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen != 0;
}

HWND GetOpenMenuWindow() { return gTracking ? gTracking->popup : nullptr; }

void SetMenuHookForTesting(MenuHook hook) { Hook() = std::move(hook); }

bool GetMenuItemRect(HWND window, HMENU menu, int position, RECT* rect) {
    if (!rect || !IsMenu(menu) || position < 0 || position >= static_cast<int>(menu->items.size())) return false;
    // Both branches answer in screen coordinates: an open popup from the rectangles Track stored,
    // a bar from a fresh layout shifted by the window's corner.
    if (gTracking && gTracking->popup == window && gTracking->menu == menu) {
        RECT r = gTracking->rects[static_cast<std::size_t>(position)];
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ClientToScreen(window, &tl);
        ClientToScreen(window, &br);
        *rect = {tl.x, tl.y, br.x, br.y};
        return true;
    }
    BarState* state = BarOf(window);
    if (!state || state->menu != menu) return false;
    RECT frame;
    GetWindowRect(window, &frame);
    *rect = OffsetRect(BarLayout(menu)[static_cast<std::size_t>(position)], frame.left, frame.top);
    return true;
}

// Accelerators ---------------------------------------------------------------------------------

HACCEL CreateAcceleratorTable(const std::vector<ACCEL>& entries) {
    auto* table = new AcceleratorTable{entries};
    LiveTables().insert(table);
    return table;
}

HACCEL LoadAccelerators(int resourceId) {
    const res::AcceleratorResource* resource = res::LoadAcceleratorResource(resourceId);
    if (!resource) return nullptr;
    std::vector<ACCEL> entries;
    for (std::size_t i = 0; i < resource->count; ++i) {
        const res::AcceleratorEntry& e = resource->entries[i];
        entries.push_back({e.flags, e.key, e.command});
    }
    return CreateAcceleratorTable(entries);
}

bool DestroyAcceleratorTable(HACCEL table) {
    // The erase doubles as the validity check: it removes nothing for an unknown or already
    // destroyed table, and the delete is then not reached.
    if (!table || !LiveTables().erase(table)) return false;
    delete table;
    return true;
}

int FindAccelerator(HACCEL table, const MSG& msg) {
    if (!table || !LiveTables().count(table)) return 0;
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return 0;
    unsigned held = 0;
    if (GetKeyState(VK_SHIFT) < 0) held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0) held |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0) held |= FALT;
    for (const ACCEL& a : table->entries) {
        // The modifiers must match exactly, so an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        // The first matching entry wins.
        if (a.key == static_cast<int>(msg.wParam) && (a.flags & (FSHIFT | FCONTROL | FALT)) == held) return a.command;
    }
    return 0;
}

bool TranslateAccelerator(HWND window, HACCEL table, const MSG& msg) {
    const int command = FindAccelerator(table, msg);
    if (!command || !IsWindow(window)) return false;
    // The 1 in the high word marks the command as coming from an accelerator; menu choices carry 0
    // there. It is sent, so the handler has finished when this returns, and the key counts as used
    // whatever the handler answers.
    SendMessage(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return true;
}

// Pre-translation ------------------------------------------------------------------------------

namespace {

std::map<HWND, PreTranslateHook>& PreTranslateHooks() {
    static std::map<HWND, PreTranslateHook> hooks;
    return hooks;
}

}  // namespace

// Holds one hook per top-level window; setting another replaces it and an empty one removes it.
void SetPreTranslateHook(HWND topLevel, PreTranslateHook hook) {
    if (hook) {
        PreTranslateHooks()[topLevel] = std::move(hook);
    } else {
        PreTranslateHooks().erase(topLevel);
    }
}

bool PreTranslateMenuMessage(MSG* msg) {
    // A true answer means the message has been used up and needs no further dispatch. The order is
    // the private open request, then the bar's mnemonics, then the window's own hook, so a
    // mnemonic takes precedence over the hook.
    if (!msg || !msg->hwnd) return false;
    if (msg->message == kMsgOpenBar) {
        TrackBar(msg->hwnd, static_cast<int>(msg->wParam), msg->lParam != 0);
        return true;
    }
    const HWND root = GetAncestor(msg->hwnd, GA_ROOT);
    // Alt and an item's mnemonic open that item of the window's bar.
    if (msg->message == WM_SYSKEYDOWN && GetKeyState(VK_CONTROL) >= 0) {
        if (BarState* state = BarOf(root)) {
            for (std::size_t i = 0; i < state->menu->items.size(); ++i) {
                if (Mnemonic(state->menu->items[i].text) == static_cast<int>(msg->wParam)) {
                    // The lParam of 1 marks the keyboard, which makes TrackBar highlight the first
                    // item of the popup.
                    PostMessage(root, kMsgOpenBar, i, 1);
                    return true;
                }
            }
        }
    }
    auto it = PreTranslateHooks().find(root);
    if (it == PreTranslateHooks().end()) return false;
    // A hook left behind by a destroyed window is dropped here rather than called.
    if (!IsWindow(root)) {
        PreTranslateHooks().erase(it);
        return false;
    }
    // The hook is copied because it may call SetPreTranslateHook for its own window, which would
    // destroy the stored function while it is running.
    const PreTranslateHook hook = it->second;
    return hook(*msg);
}

}  // namespace dlg
