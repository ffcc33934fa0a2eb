// The animation reader against arbitrary bytes: a file reads or fails cleanly without reading
// or allocating beyond it. What reads is written again (the copy must read back alike) and
// played on a small creature at times around and beyond its length, with cross-fades, so
// that key searches, empty tracks and animations without length are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/App.h"
#include "app/DataStream.h"
#include "render/Animation.h"
#include "render/AnimationPlayer.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace {

// A creature with the node names of the seed animations (and a few short ones).
struct Creature {
    Creature() {
        model.MakeEmpty();
        auto root = std::make_unique<ModelNode>("root", &model);
        for (const char* name : {"Body", "WingL", "WingR", "TailBone0", "TailBone1", "a", "b", "c"}) {
            root->AddChild(std::make_unique<ModelNode>(name, &model));
        }
        model.SetRootNode(std::move(root));
    }
    Model model{"creature"};
};

bool SameTracks(const Animation& a, const Animation& b) {
    if (a.Tracks().size() != b.Tracks().size() || a.DurationMs() != b.DurationMs()) return false;
    for (std::size_t i = 0; i < a.Tracks().size(); ++i) {
        if (a.Tracks()[i].nodeName != b.Tracks()[i].nodeName || a.Tracks()[i].keys.size() != b.Tracks()[i].keys.size()) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Creature creature;
    if (size > 256 * 1024) return 0;
    Animation animation("data\\fuzz.isa");
    MemoryStream in;
    in.SetData(data, size);
    if (!animation.Parse(in)) return 0;

    MemoryStream out;
    out.Allocate(size + 64);
    if (!animation.Write(out)) std::abort();
    out.Seek(0);
    Animation again("data\\again.isa");
    if (!again.Parse(out) || !SameTracks(animation, again)) std::abort();

    AnimationPlayer player(&creature.model);
    const float duration = animation.Duration();
    gTime = 100.0f;
    player.Play(&animation, true, 0.0f);
    for (float t : {0.0f, 0.001f, duration * 0.5f, duration, duration * 1.5f + 0.01f}) {
        gTime = 100.0f + t;
        player.Update();
    }
    player.Play(&again, false, 0.25f);
    for (float t : {0.1f, 0.2f, 0.3f, duration + 1.0f}) {
        gTime = 101.0f + duration * 2.0f + t;
        player.Update();
    }
    player.Stop();
    return 0;
}
