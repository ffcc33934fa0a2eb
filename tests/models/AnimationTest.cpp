// Animations: the file round trip, damaged files falling back to the default animation, the
// poses a player gives at chosen times (looping, one-shot, cross-fades, mirrored tracks) and
// the rest pose for tracks without keys and animations without length.

#include <gtest/gtest.h>

#include <cmath>

#include "render/AnimationPlayer.h"
#include "tests/models/ModelTestSupport.h"

namespace modeltest {
namespace {

constexpr const char* kFlapper = "data\\test\\flapper.ism";
constexpr const char* kFlap = "data\\test\\flapper_flap.isa";
constexpr const char* kGlide = "data\\test\\flapper_glide.isa";

// Raw animation-file bytes.
struct IsaBytes : IsmBytes {
    void Header(std::uint32_t durationMs, std::uint32_t tracks, std::uint32_t version = modelfile::kAnimationVersion,
                std::uint32_t magic = modelfile::kAnimationMagic) {
        U32(magic);
        U32(version);
        U32(durationMs);
        U32(0);
        U32(tracks);
    }
    void Track(const std::string& node, std::uint32_t keys, bool mirror = false, bool terminate = true) {
        U32(modelfile::kTrackMagic);
        Name(node, terminate);
        U32(keys);
        out.push_back(mirror ? 1 : 0);
    }
    void Key(std::uint32_t ms, const Vec3& p, const Quaternion& q) {
        U32(ms);
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) F32(f);
    }
};

// The wings' hinge positions and rotation axis in the generated creature and its animations.
Matrix WingR(float angle) { return Matrix::RotationZ(angle) * Matrix::Translation({3, 3, 0}); }

class AnimationTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        model = render::GetModelInstance(kFlapper, "");
        player = std::make_unique<AnimationPlayer>(model);
    }
    void TearDown() override {
        player.reset();
        ModelFixture::TearDown();
    }
    // Advances the clock to `seconds` and updates the player.
    bool At(float seconds) {
        gTime = seconds;
        return player->Update();
    }
    const Matrix& Pose(const char* node) { return model->FindNode(node)->GetMatrix(); }

    Model* model = nullptr;
    std::unique_ptr<AnimationPlayer> player;
};

TEST_F(AnimationTest, WrittenAnimationsMatchTheirFiles) {
    for (const char* name : {kFlap, kGlide, "data\\default\\default.isa"}) {
        SCOPED_TRACE(name);
        Animation* animation = render::GetAnimation(name);
        EXPECT_TRUE(animation->IsFromOwnFile());
        EXPECT_EQ(Written(*animation), GeneratedFile(name));
    }
    Animation* flap = render::GetAnimation(kFlap);
    EXPECT_FLOAT_EQ(flap->Duration(), 1.0f);
    ASSERT_EQ(flap->Tracks().size(), 3u);
    EXPECT_EQ(flap->Tracks()[1].nodeName, "WingR");
    EXPECT_EQ(flap->Tracks()[1].keys.size(), 5u);
    EXPECT_FLOAT_EQ(flap->Tracks()[1].keys[1].time, 0.25f);
    EXPECT_TRUE(render::GetAnimation("data\\default\\default.isa")->Tracks().empty());
}

TEST_F(AnimationTest, DamagedFilesLoadTheDefaultAnimation) {
    // Every case starts from empty caches: nothing may hold the creature meanwhile.
    player.reset();
    const auto valid = [] {
        IsaBytes f;
        f.Header(1000, 1);
        f.Track("WingR", 2);
        f.Key(0, {3, 3, 0}, {});
        f.Key(1000, {3, 3, 0}, {});
        return f;
    };
    const Bytes good = valid().out;
    const auto patchU32 = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        modelfile::StoreU32(reinterpret_cast<std::uint8_t*>(b.data()) + at, v);
        return b;
    };
    const float nan = std::nanf("");
    std::uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* extraLine;
    };
    const Case cases[] = {
        {"empty file", Bytes(), "data\\bad.isa is not a valid animation"},
        {"wrong marker", patchU32(0, 0xAAAAAAABu), "data\\bad.isa is not a valid animation"},
        {"old version", patchU32(4, 100), "data\\bad.isa: old version number (expected=101, actual=100)"},
        {"cut in the track header", good.substr(0, 20 + 100), nullptr},
        {"cut in the keys", good.substr(0, good.size() - 5), nullptr},
        {"wrong track marker", patchU32(20, 0xBBBBBBBCu), nullptr},
        {"track count 2^32 - 1", patchU32(16, 0xFFFFFFFFu), nullptr},
        {"key count 2^32 - 1", patchU32(20 + 260, 0xFFFFFFFFu), nullptr},
        {"more tracks than the file holds", patchU32(16, 2), nullptr},
        {"not-a-number in a key", patchU32(20 + 265 + 8, nanBits), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fallback = "Animation data\\bad.isa not found, loading .\\data\\default\\default.isa";
        const int before = log.Count(fallback);
        const int extraBefore = c.extraLine ? log.Count(c.extraLine) : 0;
        render::ReleaseModelCaches();
        AddFile("data\\bad.isa", c.bytes);
        Animation* animation = render::GetAnimation("data\\bad.isa");
        EXPECT_FALSE(animation->IsFromOwnFile());
        EXPECT_TRUE(animation->Tracks().empty());
        EXPECT_EQ(log.Count(fallback), before + 1);
        if (c.extraLine) {
            EXPECT_EQ(log.Count(c.extraLine), extraBefore + 1) << log.Text();
        }
    }
    // The undamaged bytes load.
    render::ReleaseModelCaches();
    AddFile("data\\good.isa", good);
    EXPECT_TRUE(render::GetAnimation("data\\good.isa")->IsFromOwnFile());
}

TEST_F(AnimationTest, UnterminatedTrackNamesAreCutTo255Characters) {
    IsaBytes f;
    f.Header(1000, 1);
    f.Track(std::string(300, 'n'), 0, false, false);
    AddFile("data\\long.isa", f.out);
    Animation* animation = render::GetAnimation("data\\long.isa");
    ASSERT_TRUE(animation->IsFromOwnFile());
    EXPECT_EQ(animation->Tracks()[0].nodeName, std::string(255, 'n'));
}

// The right wing turns about z by 0, +0.6, 0, -0.6, 0 at 0, 0.25, 0.5, 0.75 and 1 s.
TEST_F(AnimationTest, PlayerPosesNodesAtTheSampledTimes) {
    struct Case {
        float time;
        bool loop;
        float angle;
        bool playing;
    };
    const Case cases[] = {
        {10.0f, true, 0.0f, true},     {10.125f, true, 0.3f, true},  {10.25f, true, 0.6f, true},
        {10.625f, true, -0.3f, true},  {11.125f, true, 0.3f, true},  {13.75f, true, -0.6f, true},
        {10.125f, false, 0.3f, true},  {10.999f, false, -0.0024f, true}, {11.0f, false, 0.0f, false},
        {12.5f, false, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.time << (c.loop ? " looping" : " once"));
        player->Stop();
        gTime = 10.0f;
        player->Play(render::GetAnimation(kFlap), c.loop, 0.0f);
        EXPECT_EQ(At(c.time), c.playing);
        EXPECT_TRUE(Near(Pose("WingR"), WingR(c.angle), 2e-3f));
        // Every pose moves the bounds with it.
        EXPECT_TRUE(model->GetFlags() & Model::kBoundsDirty);
        model->GetBounds();
    }
    // A finished one-shot leaves the model in its last pose and reports no time left.
    EXPECT_EQ(player->Current(), nullptr);
    EXPECT_FLOAT_EQ(player->GetTimeLeft(), 0.0f);
    EXPECT_TRUE(Near(Pose("WingR"), WingR(0.0f), 1e-3f));
}

TEST_F(AnimationTest, CrossFadesBlendAndThenHandOver) {
    Animation* flap = render::GetAnimation(kFlap);
    Animation* glide = render::GetAnimation(kGlide);

    // Looping flap, then glide with a 0.5 s fade. At 0.25 s into the fade the flap is at +0.6,
    // the glide at +0.05 (half way to its first +0.1 key): half of each.
    gTime = 10.0f;
    player->Play(flap, true, 0.0f);
    player->Play(glide, true, 0.5f);
    EXPECT_EQ(player->Next()->GetAnimation(), glide);
    EXPECT_FLOAT_EQ(player->FadeLength(), 0.5f);
    EXPECT_TRUE(At(10.25f));
    EXPECT_TRUE(Near(Pose("WingR"), WingR(0.325f), 2e-3f));
    EXPECT_TRUE(player->IsPlaying(flap) && player->IsPlaying(glide));
    // At the end of the fade the glide alone plays.
    EXPECT_TRUE(At(10.5f));
    EXPECT_TRUE(Near(Pose("WingR"), WingR(0.1f), 2e-3f));
    EXPECT_EQ(player->Current()->GetAnimation(), glide);
    EXPECT_EQ(player->Next(), nullptr);
    EXPECT_FALSE(player->IsPlaying(flap));

    // A one-shot with 0.2 s left fades for 0.2 s only.
    player->Stop();
    gTime = 20.0f;
    player->Play(flap, false, 0.0f);
    gTime = 20.8f;
    player->Play(glide, true, 0.5f);
    EXPECT_NEAR(player->FadeLength(), 0.2f, 1e-5f);

    // Another track list cuts over at once.
    IsaBytes f;
    f.Header(1000, 1);
    f.Track("WingR", 1);
    f.Key(0, {3, 3, 0}, Quaternion::FromAxisAngle({0, 0, 1}, 0.7f));
    AddFile("data\\test\\one.isa", f.out);
    Animation* one = render::GetAnimation("data\\test\\one.isa");
    // During a fade: the fade's target becomes current and the new one follows at once.
    player->Play(one, true, 0.5f);
    EXPECT_EQ(player->Current()->GetAnimation(), glide);
    EXPECT_EQ(player->Next()->GetAnimation(), one);
    EXPECT_FLOAT_EQ(player->FadeLength(), 0.0f);
    EXPECT_TRUE(At(20.8f));
    EXPECT_EQ(player->Current()->GetAnimation(), one);
    EXPECT_EQ(player->Next(), nullptr);
    EXPECT_TRUE(At(20.9f));
    EXPECT_TRUE(Near(Pose("WingR"), WingR(0.7f), 1e-4f));
    // Without a fade in progress the new one poses the model in the same call.
    player->Play(flap, true, 0.5f);
    EXPECT_EQ(player->Current()->GetAnimation(), flap);
    EXPECT_EQ(player->Next(), nullptr);
    EXPECT_TRUE(Near(Pose("WingR"), WingR(0.0f), 1e-4f));
}

TEST_F(AnimationTest, AnAnimationForOtherNodesIsRefused) {
    IsaBytes f;
    f.Header(1000, 1);
    f.Track("Antenna", 1);
    f.Key(0, {}, {});
    AddFile("data\\test\\other.isa", f.out);
    gTime = 1.0f;
    player->Play(render::GetAnimation(kFlap), true, 0.0f);
    player->Play(render::GetAnimation("data\\test\\other.isa"), true, 0.0f);
    EXPECT_TRUE(log.Has("Error: Animation data\\test\\other.isa is not compatible with model data\\test\\flapper.ism")) << log.Text();
    EXPECT_EQ(player->Current()->GetAnimation(), render::GetAnimation(kFlap));
}

TEST_F(AnimationTest, MirroredTracksNegateTheNodesAxes) {
    IsaBytes f;
    f.Header(1000, 1);
    f.Track("WingL", 1, true);
    f.Key(0, {1, 2, 3}, {});
    AddFile("data\\test\\mirror.isa", f.out);
    gTime = 0.0f;
    player->Play(render::GetAnimation("data\\test\\mirror.isa"), true, 0.0f);
    const Matrix expected(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 1, 2, 3, 1);
    EXPECT_TRUE(Near(Pose("WingL"), expected));
}

// Without keys, or without length, there is nothing to sample: the nodes take their rest pose
// and every value stays finite.
// Two keys at one time (an exporter's doubled frame) make a jump, never a division by their
// zero distance: the later key holds from that time on.
TEST_F(AnimationTest, TwoKeysAtOneTimeJumpToTheLaterOne) {
    IsaBytes f;
    f.Header(1000, 2);
    f.Track("WingL", 0);
    f.Track("WingR", 4);
    const Quaternion still = Quaternion::FromAxisAngle({1, 0, 0}, 0.0f);
    f.Key(0, {0, 0, 0}, still);
    f.Key(500, {10, 0, 0}, still);
    f.Key(500, {20, 0, 0}, still);
    f.Key(1000, {40, 0, 0}, still);
    AddFile("data\\test\\doubled.isa", f.out);
    const struct {
        float time;
        float x;
    } cases[] = {{10.25f, 5.0f}, {10.4999f, 9.998f}, {10.5f, 20.0f}, {10.75f, 30.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.time);
        player->Stop();
        gTime = 10.0f;
        player->Play(render::GetAnimation("data\\test\\doubled.isa"), false, 0.0f);
        At(c.time);
        const Vec3 at = Pose("WingR").GetTranslation();
        EXPECT_NEAR(at.x, c.x, 1e-2f);
        EXPECT_TRUE(std::isfinite(at.y) && std::isfinite(at.z));
    }
}

TEST_F(AnimationTest, EmptyTracksAndZeroLengthGiveTheRestPose) {
    const Matrix restL = model->FindNode("WingL")->GetRestMatrix();
    const Matrix restR = model->FindNode("WingR")->GetRestMatrix();
    EXPECT_TRUE(restR == Matrix::Translation({3, 3, 0}));
    struct Case {
        const char* what;
        std::uint32_t durationMs;
        std::uint32_t keysR;
    };
    const Case cases[] = {{"empty tracks", 1000, 0}, {"zero length", 0, 2}, {"zero length, no keys", 0, 0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IsaBytes f;
        f.Header(c.durationMs, 2);
        f.Track("WingL", 0);
        f.Track("WingR", c.keysR);
        for (std::uint32_t k = 0; k < c.keysR; ++k) f.Key(k * 500, {9, 9, 9}, Quaternion::FromAxisAngle({1, 0, 0}, 1.0f));
        const std::string name = "data\\test\\still" + std::to_string(n++) + ".isa";
        AddFile(name, f.out);
        model->FindNode("WingL")->SetMatrix(Matrix::RotationX(2.0f));
        model->FindNode("WingR")->SetMatrix(Matrix::RotationX(2.0f));
        for (bool loop : {true, false}) {
            player->Stop();
            gTime = 5.0f;
            player->Play(render::GetAnimation(name), loop, 0.0f);
            At(5.3f);
            EXPECT_TRUE(Pose("WingL") == restL);
            EXPECT_TRUE(Pose("WingR") == restR);
        }
        // A cross-fade from a keyed animation into the still one stays finite.
        player->Stop();
        player->Play(render::GetAnimation(kFlap), true, 0.0f);
        player->Play(render::GetAnimation(name), true, 0.4f);
        At(5.5f);
        for (const auto& row : Pose("WingR").m) {
            for (float v : row) EXPECT_TRUE(std::isfinite(v));
        }
    }
}

TEST(QuaternionFromMatrixTest, RecoversTheRotationOfAMatrix) {
    for (const Vec3& axis : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 2, -3)}) {
        for (float angle : {0.0f, 0.4f, 1.7f, 3.1f, -2.5f}) {
            Matrix m;
            MatrixFromQuaternion(m, Quaternion::FromAxisAngle(axis, angle));
            Matrix back;
            MatrixFromQuaternion(back, QuaternionFromMatrix(m * Matrix::Scaling(2, 2, 2) * Matrix::Translation({4, 5, 6})));
            EXPECT_TRUE(back.NearlyEqual(m, 1e-4f)) << "angle " << angle;
        }
    }
}

}  // namespace
}  // namespace modeltest
