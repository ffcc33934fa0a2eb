// The in-memory backend: no system windows, a clock that moves only when told, and foreign
// windows that exist because a test says so.

#include <map>

#include "platform/window/WindowEvents.h"
#include "platform/window/Window_local.h"
#include "platform/window/null/NullBackend.h"

namespace wnd {
namespace detail {

namespace {

// Replaces a window system with plain fields: a clock, a desktop rectangle, one clipboard slot, a
// table of foreign windows and two counters, while requests on native windows do nothing. The
// functions in wnd::null reach the running instance through Active() and read or edit those fields
// directly. An id added to the table can be attached from then on, and one erased from it is
// reported by the next PumpEvents. The state lives in the instance, so a new backend starts from
// the defaults again.
class NullBackend final : public Backend {
public:
    const char* Name() const override { return "null"; }
    void Stop() override {}

    bool CanCreateWindows() override { return true; }
    bool HasRealDisplay() override { return false; }
    std::string VideoDriver() override { return "null"; }
    bool CanBlock() const override { return false; }

    std::uint64_t NowMs() override { return mNow; }
    void PumpEvents() override {
        // A removed foreign window is noticed here, as the real backend notices a destroy
        // notification while it takes in events.
        const std::vector<HWND> tops = S().topLevels;
        // The walk goes over a copy, so a ForeignGone that changes topLevels cannot upset it. Each
        // record is looked up afresh, and a handle without one is skipped.
        for (HWND top : tops) {
            WindowRec* rec = Rec(top);
            if (rec && rec->foreign && !rec->destroying && !mForeign.count(rec->foreignId)) events::ForeignGone(top);
        }
    }
    // The clock jumps by the whole timeout and the call returns at once: a wait of 250 begun at
    // 1000 ends at 1250. A zero or negative timeout leaves the clock alone.
    void WaitEvents(int timeoutMs) override {
        if (timeoutMs > 0) mNow += static_cast<std::uint64_t>(timeoutMs);
    }

    bool CreateNative(WindowRec&) override { return true; }
    // Only an id registered beforehand can be attached; a size of 320 x 240 gives the rectangle
    // {0, 0, 320, 240}. rec.foreignId is not written here, yet PumpEvents and ForeignAlive look it
    // up.
    bool AttachForeign(WindowRec& rec, unsigned long id) override {
        auto it = mForeign.find(id);
        if (it == mForeign.end()) return false;
        rec.rect = {0, 0, it->second.cx, it->second.cy};
        return true;
    }
    void DestroyNative(WindowRec&, bool) override {}
    void SetNativeRect(WindowRec&) override {}
    void SetNativeVisible(WindowRec&, bool) override {}
    void SetNativeShowState(WindowRec&, int) override {}
    void SetNativeTitle(WindowRec&) override {}
    void SetNativeTopmost(WindowRec&, bool) override {}
    void SetNativeFullscreen(WindowRec&, bool) override {}
    void RaiseNative(WindowRec&) override {}
    void Present(WindowRec&, const RECT&) override { ++mPresents; }
    bool ForeignAlive(WindowRec& rec) override { return mForeign.count(rec.foreignId) != 0; }

    // The cursor's own address serves as its handle, so nothing is allocated and
    // DestroyNativeCursor has nothing to free.
    void* CreateNativeCursor(const Cursor& cursor) override { return const_cast<Cursor*>(&cursor); }
    void DestroyNativeCursor(void*) override {}
    // Counts each call, even one that shows the same cursor again or hides it with null.
    void ShowNativeCursor(void* native) override {
        mShownCursor = native;
        ++mCursorChanges;
    }
    void SetMouseCapture(bool) override {}
    void WarpCursor(POINT) override {}

    RECT DesktopRect() override { return mDesktop; }
    // Text and typed data share one slot, so storing either replaces the other.
    bool SetClipboardText(const std::string& utf8) override {
        mClipboard = utf8;
        mClipboardType.clear();
        return true;
    }
    std::string GetClipboardText() override { return mClipboardType.empty() ? mClipboard : std::string(); }
    bool SetClipboardData(const std::string& type, const std::string& bytes) override {
        mClipboardType = type;
        mClipboard = bytes;
        return true;
    }
    // The empty type is refused because it would otherwise match the mark for text.
    bool HasClipboardData(const std::string& type) override { return !type.empty() && mClipboardType == type; }
    bool GetClipboardData(const std::string& type, std::string* bytes) override {
        if (!HasClipboardData(type)) return false;
        *bytes = mClipboard;
        return true;
    }
    bool ShowMessageBox(const std::string&, const std::string&, unsigned, int*) override { return false; }

    std::uint64_t mNow = 0;
    RECT mDesktop{0, 0, 1024, 768};
    std::map<unsigned long, SIZE> mForeign;
    const void* mShownCursor = nullptr;
    int mCursorChanges = 0;
    int mPresents = 0;
    std::string mClipboard;      // text, or the bytes of mClipboardType
    std::string mClipboardType;  // empty while the clipboard holds text
};

NullBackend* Active() {
    if (!Running()) return nullptr;
    return dynamic_cast<NullBackend*>(S().backend.get());
}

}  // namespace

std::unique_ptr<Backend> CreateNullBackend() { return std::make_unique<NullBackend>(); }

}  // namespace detail

namespace null {

using detail::Active;

void AdvanceTimeMs(std::uint64_t ms) {
    if (auto* b = Active()) b->mNow += ms;
}

std::uint64_t NowMs() {
    auto* b = Active();
    return b ? b->mNow : 0;
}

// Only the stored rectangle changes; no event goes out to the windows.
void SetDesktopSize(int width, int height) {
    if (auto* b = Active()) b->mDesktop = {0, 0, width, height};
}

// Adding a known id overwrites its size, but a window already attached keeps its rectangle.
void AddForeignWindow(unsigned long id, int width, int height) {
    if (auto* b = Active()) b->mForeign[id] = {width, height};
}

void RemoveForeignWindow(unsigned long id) {
    if (auto* b = Active()) b->mForeign.erase(id);
}

const void* ShownCursor() {
    auto* b = Active();
    return b ? b->mShownCursor : nullptr;
}

int CursorChanges() {
    auto* b = Active();
    return b ? b->mCursorChanges : 0;
}

}  // namespace null
}  // namespace wnd
