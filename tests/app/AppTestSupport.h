/*
 * Gives the app tests access to private App state, a reset of the process-wide switches, and a
 * control that logs its calls. Tests call ResetAppGlobals around each App they make, because the
 * switches outlive it. Probe records a call first and then runs the matching hook, so a hook
 * already finds the new entry in the lists.
 */
#pragma once

#include <string>
#include <vector>

#include "app/App.h"

// Reaches into the App for the rules that have no public entry (terminating, tick clock).
class AppTestAccess {
public:
    static void SetTerminating(App& app, bool on) { app.mTerminating = on; }
    // The live queue, not a copy: changes made through it reach the App.
    static std::vector<Control*>& DeleteQueue(App& app) { return app.mDeleteQueue; }
    static void SetLastPurge(App& app, std::uint32_t ms) { app.mLastPurgeMs = ms; }
    static std::uint32_t LastPurge(const App& app) { return app.mLastPurgeMs; }
    static void LoadCursors(App& app) { app.LoadCursors(); }
    static bool PumpOneMessage(App& app, bool& quit) { return app.PumpOneMessage(quit); }
};

// Command-line switches and frame clock back to their values at load.
inline void ResetAppGlobals() {
    gSoftwareDevice = false;
    gWindowed = false;
    gCrashTestEnabled = false;
    gShowFps = false;
    // The one switch that starts true: without a mode argument the program is in config mode.
    gConfigMode = true;
    gPreviewMode = false;
    gPreviewParent = 0;
    gTimeMs = 1;
    gFrameTime = 0.1f;
    gTime = 0.1f;
    gFrameCount = 0;
}

// A test Control that records what reaches it.
class Probe : public Control {
public:
    using Control::Control;
    static constexpr int sClassKey = 0;

    ~Probe() override {
        // Runs before the members and the Control base are destroyed, so the hook can still read
        // the records.
        if (onDestroy) onDestroy(this);
    }
    bool OnKeyDown(int vk) override {
        keys.push_back(vk);
        if (onKey) onKey(this, vk);
        return handles;
    }
    bool OnMouseMove(const CPoint&) override {
        ++moves;
        return handles;
    }
    void OnEvent(const DeferredEvent& e) override {
        events.push_back(e.value);
        if (onEvent) onEvent(this, e);
    }
    void Update() override { ++updates; }
    void Notify(Control* sender, int code, Object*, int) override { notified.push_back(code); }

    // The answer given to key and mouse calls; false reports them as not handled.
    bool handles = false;
    int moves = 0;
    int updates = 0;
    std::vector<int> keys;
    std::vector<int> events;
    std::vector<int> notified;
    // Plain function pointers: a lambda with captures does not convert, so hooks work through the
    // Probe they are handed.
    void (*onDestroy)(Probe*) = nullptr;
    void (*onKey)(Probe*, int) = nullptr;
    void (*onEvent)(Probe*, const DeferredEvent&) = nullptr;
};
