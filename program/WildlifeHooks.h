#pragma once

struct SceneRealtimeHooks;

// Fills the wildlife's entries of the scene's realtime hooks.
void AddWildlifeHooks(SceneRealtimeHooks& hooks);
