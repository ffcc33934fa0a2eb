/*
 * Turns WAV files into device buffers and hands out voices that play them. GetSound finds or makes
 * the cached object and loads it; Duplicate and GetBuffer then pass through Ensure, which brings
 * back samples that are gone. Reading needs both gDataStore and an open gSoundDevice, so the sound
 * system has to be initialised before a load can succeed.
 */
#include "render/Sound.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/WaveFile.h"
#include "render/SoundSystem.h"

Sound::Sound(std::string_view name) : Resource(name) {}

Sound::~Sound() = default;

bool Sound::ReadFile(std::string_view name) {
    if (!gDataStore || !gSoundDevice) return false;
    std::unique_ptr<DataStream> stream = gDataStore->Open(name);
    if (!stream) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream->GetSize()));
    // A short read counts as a failure, so a partly read file does not reach the parser.
    if (!bytes.empty() && stream->Read(bytes.data(), bytes.size()) != bytes.size()) return false;
    snd::WaveImage image;
    if (snd::ReadWave(bytes, image) != snd::WaveResult::kOk) return false;
    std::unique_ptr<snd::Buffer> buffer = gSoundDevice->CreateBuffer(image.format, image.samples);
    if (!buffer) return false;
    // The members change only after every step has succeeded, so a failed read leaves the buffer
    // and the duration as they were.
    mBuffer = std::move(buffer);
    mDuration = image.DurationSeconds();
    return true;
}

void Sound::Load() {
    mBuffer.reset();
    if (!gSoundDevice) {
        App::Log("Unable to load %s: sound is disabled", Name().c_str());
        mOwnFileLoaded = false;
        return;
    }
    mOwnFileLoaded = true;
    if (!ReadFile(Name())) {
        mOwnFileLoaded = false;
        App::Log("Sound %s not found, loading default", Name().c_str());
        if (!ReadFile(kDefaultSound)) {
            App::Fatal("Default sound %s not found", kDefaultSound);
            return;
        }
    }
    MarkLoaded();
}

void Sound::Unload() {
    if (gApp && gApp->IsTerminating()) return;
    mBuffer.reset();
    MarkUnloaded();
}

void Sound::Ensure() {
    // A buffer can outlive its device. Its loaded mark has to go first, or Use would take the dead
    // samples as present.
    if (IsLoaded() && !(mBuffer && mBuffer->IsLive())) MarkUnloaded();
    Use();
}

std::unique_ptr<snd::Voice> Sound::Duplicate(bool positioned) {
    if (!gSoundDevice) return nullptr;
    Ensure();
    return mBuffer ? mBuffer->CreateVoice(positioned) : nullptr;
}

const snd::Buffer* Sound::GetBuffer() {
    if (!gSoundDevice) return nullptr;
    Ensure();
    return mBuffer.get();
}

namespace render {

namespace {

std::unique_ptr<ResourceCache>& OwnCache() {
    static std::unique_ptr<ResourceCache> cache;
    return cache;
}

ResourceCache& SoundCache() {
    if (gApp) {
        if (ResourceCache* cache = gApp->SoundCache()) return *cache;
    }
    if (!OwnCache()) OwnCache() = std::make_unique<ResourceCache>();
    return *OwnCache();
}

}  // namespace

Sound* GetSound(std::string_view name) {
    ResourceCache& cache = SoundCache();
    if (auto* sound = cache.FindAs<Sound>(name)) return sound;
    auto sound = std::make_unique<Sound>(name);
    sound->Load();
    // The sound is cached even when sound was off and nothing was read; Ensure tries again at a
    // later use.
    return static_cast<Sound*>(cache.Add(std::move(sound)));
}

ResourceCache& SoundCacheInUse() { return SoundCache(); }

// The application's cache is left alone. A later GetSound without one makes a fresh cache.
void ReleaseSoundCache() { OwnCache().reset(); }

}  // namespace render
