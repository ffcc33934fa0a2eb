#pragma once

// The effect definitions: one small name=value file per definition under "data\effect\", read
// once when the scene is made, and the factory that turns a definition name into an effect.
//
// A definition's "Type" (compared without case) names its kind. Each kind is a registered
// class of its own; EffectKinds() is the one table from type text to class key, and a kind
// joins the program by its class descriptor in the class table (a kind whose class is not
// part of the build makes no effect) and by overriding Effect::LoadKeys.

#include <string_view>
#include <vector>

#include "render/Effect.h"

class DataSource;
struct Vec3;

struct EffectKind {
    const char* type;  // the "Type" value
    int classKey;
};

// "Particle", "Light" and "Sound", with the keys of ParticleEmitter, LightEffect and
// SoundEffect.
const std::vector<EffectKind>& EffectKinds();
// The class key of a "Type" value (without case), or 0 when it names no kind.
int EffectKindClassKey(std::string_view type);

class EffectLibrary {
public:
    static constexpr const char* kFolder = "data\\effect\\";

    // Empties the library and reads every definition file (".txt") directly in "data\effect\"
    // of the data store, in listing order. A file that does not load (it does not open, or a
    // line has no "=") is skipped with a log line naming it. False only without a data store.
    bool Load();
    bool Load(DataSource& source);

    // The first definition of that name (without case), whatever its type; null for none.
    const EffectDefinition* Find(std::string_view name) const;
    // A new effect from the first definition of that name whose "Type" is a known kind: its
    // class is made through the application's object table and reads the definition's keys,
    // the position and the direction. A definition of that name with another type is passed
    // over and the search goes on. Null when no definition makes one. The effect is in no
    // list yet: the caller adds it (Scene::CreateEffect does).
    Effect* Create(std::string_view name, const Vec3& position, const Vec3& direction) const;

    const std::vector<EffectDefinition>& Definitions() const { return mDefinitions; }
    std::size_t Count() const { return mDefinitions.size(); }

private:
    std::vector<EffectDefinition> mDefinitions;
};
