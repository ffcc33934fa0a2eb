// The application object. Sections: globals; construction and the command line; the object
// table, deferred deletion and events; input dispatch; start-up steps; log and errors; display
// time-outs. The start-up that runs the steps in order is the program's (program/AppInit.cpp),
// the main loop (Run, FrameTick) is in AppRun.cpp and the end (Shutdown) in AppShutdown.cpp.

#include "app/App.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/LogFile.h"
#include "app/AppHost.h"
#include "app/AppSettings.h"
#include "app/DataStore.h"
#include "app/PreviewWindow.h"
#include "app/SaverLoadWin.h"
#include "app/Resource.h"
#include "app/math/Clock.h"
#include "app/math/MathFatal.h"
#include "platform/res/Resources.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/ScreenSaver.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

bool gSoftwareDevice = false;
bool gWindowed = false;
// A test aid only: the forced-crash key stays disarmed unless "crashtest" is given.
bool gCrashTestEnabled = false;
bool gShowFps = false;
bool gConfigMode = true;
bool gPreviewMode = false;
unsigned long gPreviewParent = 0;
bool gAppActive = false;

std::uint32_t gTimeMs = 1;
float gFrameTime = 0.1f;
float gTime = 0.1f;
int gFrameCount = 0;

App* gApp = nullptr;

namespace {

// Quotes an argument for the logged command line when it holds spaces, as a shell would show it.
std::string QuoteArgument(const std::string& arg) {
    if (arg.find_first_of(" \t\"") == std::string::npos && !arg.empty()) return arg;
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Reads the leading decimal digits of `text`; 0 when there are none or the value overflows.
unsigned long ReadDecimal(const char* text) {
    unsigned long value = 0;
    bool any = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const unsigned long digit = static_cast<unsigned long>(*text - '0');
        if (value > (0xFFFFFFFFul - digit) / 10) return 0;
        value = value * 10 + digit;
        any = true;
    }
    return any ? value : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the command line

App::App(const std::vector<std::string>& args) {
    // A programming error caught by the math layer ends the program the program's way.
    SetMathFatalHandler([](const char* message) { App::Fatal("%s", message); });
    InitTimer();
    mStartTimeMs = GetTimeMs();
    mMagicCounter = 1;
    mViewControl.Clear();
    mTerminating = false;

    for (size_t i = 0; i < args.size(); ++i) {
        if (i) mCommandLine += ' ';
        mCommandLine += QuoteArgument(args[i]);
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool isFlag = !a.empty() && (a[0] == '-' || a[0] == '/');
        ParseCommandLineParam(isFlag ? a.c_str() + 1 : a.c_str(), isFlag, i + 1 == args.size());
    }
}

void App::ParseCommandLineParam(const char* text, bool isFlag, bool isLast) {
    (void)isLast;
    if (!text) return;
    if (isFlag) {
        if (strcasecmp(text, "software") == 0) {
            gSoftwareDevice = true;
            return;
        }
        if (strcasecmp(text, "window") == 0) {
            gWindowed = true;
            return;
        }
        if (strcasecmp(text, "crashtest") == 0) {
            gCrashTestEnabled = true;
            return;
        }
        if (strcasecmp(text, "fps") == 0) {
            gShowFps = true;
            return;
        }
        switch (text[0]) {
            case 'c':
            case 'C':
                gConfigMode = true;
                gPreviewMode = false;
                return;
            case 's':
            case 'S':
                gConfigMode = false;
                gPreviewMode = false;
                return;
            case 'p':
            case 'P': {
                gPreviewMode = true;
                gConfigMode = false;
                const char* rest = text + 1;
                while (*rest == ' ' || *rest == ':') ++rest;
                if (unsigned long id = ReadDecimal(rest)) gPreviewParent = id;
                return;
            }
            default:
                return;
        }
    }
    // A plain argument is the preview window when it follows the preview flag.
    if (gPreviewMode) {
        if (unsigned long id = ReadDecimal(text)) gPreviewParent = id;
    }
}

// ---------------------------------------------------------------------------------------------
// Object table

Control* App::ResolveHandle(const ObjectHandle& handle) const {
    if (handle.magic == 0) return nullptr;
    const auto index = static_cast<std::uint32_t>(handle.index);
    if (index >= mTable.size()) return nullptr;
    Control* c = mTable[index];
    if (!c || c->mIndex != handle.index || c->mMagic != handle.magic) return nullptr;
    return c;
}

ObjectHandle App::AllocHandle() {
    ObjectHandle h;
    if (!mFreeSlots.empty()) {
        h.index = mFreeSlots.back();
        mFreeSlots.pop_back();
    } else {
        mTable.push_back(nullptr);
        h.index = static_cast<std::int32_t>(mTable.size() - 1);
    }
    h.magic = mMagicCounter++;
    if (mMagicCounter == 0) mMagicCounter = 1;  // magic 0 never names a live Control
    return h;
}

Control* App::CreateObject(int classKey) {
    const ObjectHandle h = AllocHandle();
    Control* c = gControlRegistry.CreateByKey(classKey, h.index, h.magic);
    if (!c) {
        mFreeSlots.push_back(h.index);
        return nullptr;
    }
    mTable[static_cast<size_t>(h.index)] = c;
    return c;
}

Control* App::CreateObjectByName(const char* className) {
    const ObjectHandle h = AllocHandle();
    Control* c = gControlRegistry.CreateByName(className, h.index, h.magic);
    if (!c) {
        mFreeSlots.push_back(h.index);
        return nullptr;
    }
    mTable[static_cast<size_t>(h.index)] = c;
    return c;
}

void App::DeleteLater(Control* control) {
    if (!control) return;
    if (std::find(mDeleteQueue.begin(), mDeleteQueue.end(), control) != mDeleteQueue.end()) return;
    mDeleteQueue.push_back(control);
    control->mMagic = 0;
}

void App::DeleteNow(Control* control) {
    if (!control) return;
    if (std::find(mBusy.begin(), mBusy.end(), control) != mBusy.end()) {
        // Still inside its own handler: the caller's frame returns into it, so it may only go
        // once that handler is over.
        DeleteLater(control);
        return;
    }
    // Queued earlier and now deleted at once: it must leave the queue, or the flush would
    // free it a second time.
    for (Control*& queued : mDeleteQueue) {
        if (queued == control) queued = nullptr;
    }
    const auto index = static_cast<size_t>(control->mIndex);
    if (index < mTable.size() && mTable[index] == control) {
        mTable[index] = nullptr;
        mFreeSlots.push_back(control->mIndex);
    }
    mActive.Remove(control);
    delete control;
}

void App::FlushDeletes() {
    mActive.Compact();
    // Controls that a destructor queues during the flush are deleted by the same flush.
    std::vector<Control*> stillBusy;
    while (!mDeleteQueue.empty()) {
        Control* c = mDeleteQueue.back();
        mDeleteQueue.pop_back();
        if (!c) continue;
        if (std::find(mBusy.begin(), mBusy.end(), c) != mBusy.end()) {
            // A flush from inside the Control's own handler: it goes at the next flush.
            stillBusy.push_back(c);
            continue;
        }
        const auto index = static_cast<size_t>(c->mIndex);
        if (index < mTable.size() && mTable[index] == c) {
            mTable[index] = nullptr;
            mFreeSlots.push_back(c->mIndex);
        }
        mActive.Remove(c);
        delete c;
    }
    mDeleteQueue.assign(stillBusy.rbegin(), stillBusy.rend());
    mActive.Compact();
}

void App::PostEvent(const DeferredEvent& event) { mEvents.push_back(event); }

void App::DispatchEvents() {
    const size_t n = mEvents.size();
    for (size_t i = 0; i < n; ++i) {
        const DeferredEvent event = mEvents[i];  // a handler may post, growing the queue
        if (Control* target = ResolveHandle(event.target)) {
            HandlerScope scope(target);
            target->OnEvent(event);
        }
    }
    mEvents.erase(mEvents.begin(), mEvents.begin() + static_cast<std::ptrdiff_t>(n));
}

App::HandlerScope::HandlerScope(Control* c) : mControl(c) {
    if (gApp && c) gApp->mBusy.push_back(c);
}

App::HandlerScope::~HandlerScope() {
    if (!gApp || !mControl) return;
    auto& busy = gApp->mBusy;
    for (size_t i = busy.size(); i-- > 0;) {
        if (busy[i] == mControl) {
            busy.erase(busy.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Input

bool App::OnLButtonDown(const CPoint& p) {
    return mActive.DispatchInput([&](Control& c) { return c.OnLButtonDown(p); });
}
bool App::OnLButtonUp(const CPoint& p) {
    return mActive.DispatchInput([&](Control& c) { return c.OnLButtonUp(p); });
}
bool App::OnMButtonDown(const CPoint& p) {
    return mActive.DispatchInput([&](Control& c) { return c.OnMButtonDown(p); });
}
bool App::OnMButtonUp(const CPoint& p) {
    return mActive.DispatchInput([&](Control& c) { return c.OnMButtonUp(p); });
}
bool App::OnRButtonDown(const CPoint& p) {
    return mActive.DispatchInput([&](Control& c) { return c.OnRButtonDown(p); });
}
bool App::OnRButtonUp(const CPoint& p) {
    return mActive.DispatchInput([&](Control& c) { return c.OnRButtonUp(p); });
}
bool App::OnMouseWheel(int lines) {
    return mActive.DispatchInput([&](Control& c) { return c.OnMouseWheel(lines); });
}
bool App::OnMouseMove(const CPoint& p) {
    if (mTerminating) return true;
    return mActive.DispatchInput([&](Control& c) { return c.OnMouseMove(p); });
}
bool App::OnKeyDown(int virtualKey) {
    return mActive.DispatchInput([&](Control& c) { return c.OnKeyDown(virtualKey); });
}
bool App::OnKeyUp(int virtualKey) {
    return mActive.DispatchInput([&](Control& c) { return c.OnKeyUp(virtualKey); });
}

// ---------------------------------------------------------------------------------------------
// Start-up steps

bool App::StartPreview(unsigned long parent) {
    mPreview = PreviewWindow::Create(parent);
    return mPreview != nullptr;
}

bool App::AcquireInstanceLock(const std::string& name, unsigned waitMs) {
    mMutex = platform::InstanceLock::Acquire(name, waitMs);
    return mMutex != nullptr;
}

AppSettings& App::CreateSettings() {
    mSettings = std::make_unique<AppSettings>();
    return *mSettings;
}

// ---------------------------------------------------------------------------------------------
// Log and errors

// The log and error paths are free functions (app/Log.h); these forward while callers move.

void App::SetLogBuffered(bool buffered) { ::SetLogBuffered(buffered); }

void App::Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(format, args);
    va_end(args);
}

void App::Fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FatalV(format, args);
    va_end(args);
}

void App::FatalId(int stringId, const std::string& argument) { ::FatalId(stringId, argument); }

void App::Error(int stringId, const std::string& argument) { ::Error(stringId, argument); }

int App::Prompt(int stringId, const std::string& argument, unsigned style) {
    if (gApp) gApp->CloseLoadingWindow();
    if (gApp && gApp->mTerminating) return IDCANCEL;
    return GetAppHost().Prompt(stringId, argument, style);
}

// ---------------------------------------------------------------------------------------------
// Display time-outs

DisplayTimeouts::DisplayTimeouts() = default;

DisplayTimeouts::~DisplayTimeouts() {
    if (mCount > 0) {
        mCount = 0;
        platform::InhibitScreenSaver(false);
    }
}

void DisplayTimeouts::Disable() {
    if (mCount++ == 0) platform::InhibitScreenSaver(true);
}

void DisplayTimeouts::Restore() {
    if (mCount <= 0) return;  // an unpaired restore changes nothing
    if (--mCount == 0) platform::InhibitScreenSaver(false);
}

void RestoreDisplayTimeouts() {
    if (gApp) gApp->Timeouts().Restore();
}
