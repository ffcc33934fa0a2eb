/*
 * Turns animation files into tracks of keys and back. Load opens the named file or falls back to
 * the default one; both go through Parse, which checks the file header and hands each track to
 * ReadTrack. Write puts the same fields at the same offsets, so a layout change on one side needs
 * its twin on the other. A failed Parse leaves no tracks behind.
 */
#include "render/Animation.h"

#include <cmath>
#include <memory>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "render/ModelFormat.h"

using namespace modelfile;

namespace {

bool Finite(float v) { return std::isfinite(v); }

// A stored rotation that is clearly not a unit quaternion (a damaged or careless file) would
// scale and shear its node; such keys are brought back to unit length, a zero one to the
// identity. Unit keys keep their exact bits.
Quaternion Repaired(const Quaternion& q) {
    // This is the squared length, so the tolerance on the length itself is about 0.0005. A w of
    // 1.0004 alone gives 1.0008 and is kept; a w of 2 gives 4 and is brought back to 1.
    const float lengthSquared = q.Dot(q);
    if (std::fabs(lengthSquared - 1.0f) <= 1e-3f) return q;
    return q.Normalized();
}

}  // namespace

Animation::Animation(std::string_view name) : Resource(name) {}

Animation::~Animation() = default;

void Animation::Load() {
    mFromOwnFile = true;
    std::unique_ptr<DataStream> stream = gDataStore ? gDataStore->Open(Name()) : nullptr;
    // A missing store, a missing file and a damaged one all take the same fallback.
    if (!stream || !Parse(*stream)) {
        App::Log("Animation %s not found, loading %s", Name().c_str(), kDefaultPath);
        mFromOwnFile = false;
        stream.reset();
        stream = gDataStore ? gDataStore->Open(kDefaultPath) : nullptr;
        if (!stream || !Parse(*stream)) {
            mTracks.clear();
            App::Fatal("Error opening %s", kDefaultPath);
            return;
        }
    }
    stream->Close();
}

void Animation::Unload() {
    mTracks.clear();
    // Clearing alone would keep the vector's capacity; this asks for the memory back.
    mTracks.shrink_to_fit();
    MarkUnloaded();
}

void Animation::MarkBuilt() {
    mFromOwnFile = true;
    MarkLoaded();
}

bool Animation::Parse(DataStream& stream) {
    mTracks.clear();
    std::uint8_t header[kAnimationHeaderBytes];
    if (!ReadFileHeader(stream, header, sizeof header, kAnimationMagic, kAnimationVersion, Name(), "animation")) return false;
    const std::uint32_t trackCount = LoadU32(header + 16);
    // Every track needs at least its header: a count the file cannot hold is damage, and
    // nothing is allocated for it.
    if (trackCount > Remaining(stream) / kTrackHeaderBytes) return false;
    mTracks.resize(trackCount);
    for (AnimationTrack& track : mTracks) {
        if (!ReadTrack(stream, track)) {
            mTracks.clear();
            return false;
        }
    }
    // The times are taken over once every track has been read, so a failed parse leaves the former
    // ones in place.
    mDurationMs = LoadU32(header + 8);
    mSecondTimeMs = LoadU32(header + 12);
    MarkLoaded();
    return true;
}

// Leaves the stream just behind the last key, where the next track header begins. On failure the
// track may be half filled, and Parse discards it with the others.
bool Animation::ReadTrack(DataStream& stream, AnimationTrack& track) {
    std::uint8_t header[kTrackHeaderBytes];
    if (stream.Read(header, sizeof header) != sizeof header || LoadU32(header) != kTrackMagic) return false;
    track.nodeName = LoadName(header + 4);
    const std::uint32_t keyCount = LoadU32(header + 260);
    track.mirror = header[264] != 0;
    // Dividing avoids a product that could wrap for a huge count, and the test comes before the
    // buffer is allocated.
    if (keyCount > Remaining(stream) / kKeyBytes) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(keyCount) * kKeyBytes);
    if (!bytes.empty() && stream.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
    track.keys.resize(keyCount);
    for (std::uint32_t i = 0; i < keyCount; ++i) {
        const std::uint8_t* p = bytes.data() + static_cast<std::size_t>(i) * kKeyBytes;
        AnimationKey& key = track.keys[i];
        key.time = static_cast<float>(LoadU32(p)) * 0.001f;
        key.position = {LoadF32(p + 4), LoadF32(p + 8), LoadF32(p + 12)};
        key.rotation = {LoadF32(p + 16), LoadF32(p + 20), LoadF32(p + 24), LoadF32(p + 28)};
        // Tested before the repair, because a NaN or an infinity cannot be normalized back into a
        // rotation. One such value rejects the whole file.
        const bool finite = Finite(key.position.x) && Finite(key.position.y) && Finite(key.position.z) &&
                            Finite(key.rotation.x) && Finite(key.rotation.y) && Finite(key.rotation.z) &&
                            Finite(key.rotation.w);
        if (!finite) return false;
        key.rotation = Repaired(key.rotation);
    }
    return true;
}

bool Animation::Write(DataStream& stream) const {
    std::uint8_t header[kAnimationHeaderBytes];
    StoreU32(header, kAnimationMagic);
    StoreU32(header + 4, kAnimationVersion);
    StoreU32(header + 8, mDurationMs);
    StoreU32(header + 12, mSecondTimeMs);
    StoreU32(header + 16, static_cast<std::uint32_t>(mTracks.size()));
    if (stream.Write(header, sizeof header) != sizeof header) return false;
    for (const AnimationTrack& track : mTracks) {
        std::uint8_t th[kTrackHeaderBytes];
        StoreU32(th, kTrackMagic);
        StoreName(th + 4, track.nodeName);
        StoreU32(th + 260, static_cast<std::uint32_t>(track.keys.size()));
        th[264] = track.mirror ? 1 : 0;
        if (stream.Write(th, sizeof th) != sizeof th) return false;
        for (const AnimationKey& key : track.keys) {
            std::uint8_t k[kKeyBytes];
            // Rounded because a float second can lie just under its millisecond: 0.29f times 1000
            // is about 289.99999, which would be cut to 289.
            const double ms = std::round(static_cast<double>(key.time) * 1000.0);
            // Negative and NaN times become 0 and too large ones the highest 32-bit value, since
            // converting a double outside the target's range is undefined.
            StoreU32(k, ms > 0 ? static_cast<std::uint32_t>(ms < 4294967295.0 ? ms : 4294967295.0) : 0u);
            StoreF32(k + 4, key.position.x);
            StoreF32(k + 8, key.position.y);
            StoreF32(k + 12, key.position.z);
            StoreF32(k + 16, key.rotation.x);
            StoreF32(k + 20, key.rotation.y);
            StoreF32(k + 24, key.rotation.z);
            StoreF32(k + 28, key.rotation.w);
            if (stream.Write(k, sizeof k) != sizeof k) return false;
        }
    }
    return true;
}

bool Animation::Save(const std::string& path) const {
    FileStream file;
    if (!file.Open(path, "wb")) return false;
    const bool written = Write(file);
    // Flush comes first so that it runs even after a failed write; either failure makes the result
    // false.
    return file.Flush() && written;
}
