#pragma once

// Effects: the short-lived or ambient things that scene objects and the walkthrough attach to
// the scene (glowing lights, particle sprays, positioned sounds, water ripples). They are
// Controls made through the class registry, but not scene objects: never saved, never
// selected, never in the object list. The scene's EffectManager owns the live ones, updates
// them every realtime frame and draws them after the scene objects.
//
// The data-driven kinds (light, particle, sound) are made from named definitions by the
// EffectLibrary, which calls the kind's LoadKeys with the definition's keys.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Control.h"
#include "app/FilePaths.h"
#include "app/KeyValueFile.h"
#include "app/ObjectHandle.h"

class EffectManager;
class RenderContext;
class ResourceRef;
struct Vec3;

// One named definition: the base name of its file under "data\effect\" and its keys.
struct EffectDefinition {
    std::string name;
    KeyValueFile keys;
};

class Effect : public Control {
public:
    static constexpr int sClassKey = 0;  // abstract: not registered

    Effect(int index, std::uint32_t magic) : Control(index, magic) {}
    // Leaves the manager that holds it, so a list never keeps a deleted effect.
    ~Effect() override;

    TW_CONTROL_KIND(Control)

    // Draws the effect; called by the manager after the scene objects, in list order.
    void Render(RenderContext& rc) override = 0;
    // The per-frame Control update is not used by effects: their frame step is UpdateEffect,
    // called by the manager while realtime runs.
    void Update() final {}

    virtual int GetClassKey() const { return sClassKey; }
    virtual const char* GetClassName() const { return "Effect"; }
    // Advances the effect by one frame (gTime, gFrameTime). False asks the manager to delete
    // it: it leaves the list at once and is deleted at the start of the next frame.
    virtual bool UpdateEffect() = 0;
    // Only particle emitters consult it: no new particles while it is off.
    virtual void SetEnabled(bool on) { mEnabled = on; }
    // The key reader of a data-driven kind, called once by EffectLibrary::Create right after
    // the class was made: the definition's keys, the position and the direction the caller
    // asked for (a sound ignores the direction). Kinds made directly do not need it.
    virtual void LoadKeys(const EffectDefinition& definition, const Vec3& position, const Vec3& direction) {}

    bool IsEnabled() const { return mEnabled; }
    // The scene object the effect belongs to (the empty handle for none); set when the scene
    // adds the effect, so that the effects of an object that leaves the scene go with it.
    void SetOwner(const ObjectHandle& owner) { mOwner = owner; }
    const ObjectHandle& Owner() const { return mOwner; }
    // The list that holds the effect, or null.
    EffectManager* Manager() const { return mManager; }

private:
    friend class EffectManager;
    ObjectHandle mOwner;
    bool mEnabled = true;
    EffectManager* mManager = nullptr;
};

// Is-kind-of, class key and class name of a concrete effect class.
#define TW_EFFECT_CLASS(Base, Name)                                                         \
    bool IsKindOf(int classKey) const override {                                            \
        return classKey == sClassKey || Base::IsKindOf(classKey);                           \
    }                                                                                       \
    int GetClassKey() const override { return sClassKey; }                                  \
    const char* GetClassName() const override { return Name; }

// The texture frames of a definition's "Texture" value. The value is a name, or a frame
// sequence when it holds "%02d"; either way it is only ever a name: the frame number is put in
// by text, so a "%" anywhere else in it stays as it is. An empty value gives the default
// picture, so that a list made here is never empty.
void LoadEffectTextures(const KeyValueFile& keys, std::vector<ResourceRef>& textures,
                        const TextureSequenceSource& source);
// The texture cache as LoadEffectTextures reads it: a frame counts as found when it loaded
// from its own file (not the default picture that stands in for a missing one).
TextureSequenceSource EffectTextureSource();
