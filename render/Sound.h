#pragma once

// Sound resources: one WAV file's samples, cached by name in the application's sound cache and
// played through voices (each playing instance has its own voice over the shared samples).
//
// One Sound serves global and positioned use alike: whether a voice is positioned is chosen
// per voice, not fixed by whoever asked for the name first.

#include <memory>
#include <string_view>

#include "app/Resource.h"

namespace snd {
class Buffer;
class Voice;
}

class Sound : public Resource {
public:
    // What stands in for a sound file that is missing or unreadable.
    static constexpr const char* kDefaultSound = ".\\data\\default\\default.wav";

    explicit Sound(std::string_view name);
    ~Sound() override;

    // Reads the named file through the data store (a missing, non-PCM or damaged file logs
    // "Sound %s not found, loading default" and reads the default sound; a missing default
    // ends the program). While sound is off it only logs "Unable to load %s: sound is
    // disabled" and stays not loaded.
    void Load() override;
    // Frees the samples, except while the application is terminating.
    void Unload() override;

    // A new voice of the samples, loading them first when needed and stamping the use. Null
    // while sound is off or when the mixer has no voice to give.
    std::unique_ptr<snd::Voice> Duplicate(bool positioned);
    // The samples (format and PCM bytes), loaded and stamped like Duplicate; null while sound
    // is off.
    const snd::Buffer* GetBuffer();

    // True when the named file itself loaded (not the default sound, and sound is on).
    bool OwnFileLoaded() const { return mOwnFileLoaded; }
    // Seconds: sample bytes over the file's average byte rate; 0 before the first load.
    float Duration() const { return mDuration; }

private:
    bool ReadFile(std::string_view name);
    // Loads when not loaded, or when the samples were made on a device that has since closed.
    void Ensure();

    std::unique_ptr<snd::Buffer> mBuffer;
    bool mOwnFileLoaded = false;
    float mDuration = 0.0f;
};

namespace render {

// The cached sound of that name, made and loaded on first request. The application's sound
// cache when it exists, else one of this module's own (tools, tests).
Sound* GetSound(std::string_view name);
// The sound cache GetSound uses now.
ResourceCache& SoundCacheInUse();
// Deletes this module's own cache.
void ReleaseSoundCache();

}  // namespace render
