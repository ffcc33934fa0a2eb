#include "render/ParticleEmitter.h"

#include <algorithm>
#include <limits>
#include <string>

#include "app/App.h"
#include "app/KeyValueFile.h"
#include "app/math/Random.h"
#include "render/Device.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/Shader.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"

namespace {

// Every live particle of one emitter, drawn in one pass of the particle shader.
class ParticleItem final : public RenderItem {
public:
    ParticleItem(const ParticleEmitter& emitter, float eyeDistance) : mEmitter(emitter) { distance = eyeDistance; }
    void Render(RenderContext& rc) override {
        if (!gDevice) return;
        // Billboard corners are world positions: whatever the last drawn object left as its
        // world matrix must not move them.
        rc.SetWorld(Matrix::Identity());
        gDevice->SetShader(shaderid::kSprite3D);
        gDevice->BeginShaderPass(0);
        const float alpha = mEmitter.Alpha();
        for (std::size_t i = 0; i < mEmitter.LiveCount(); ++i) {
            const Particle& p = mEmitter.LiveParticle(i);
            rc.DrawBillboard(p.position, mEmitter.FrameTexture(p.frame), p.size * 0.5f, p.angle, alpha * p.alpha);
        }
        gDevice->EndShaderPass();
    }

private:
    // The emitter outlives the item: deferred items are drawn and deleted within the frame's
    // scene pass, and effects are deleted only at the start of a frame.
    const ParticleEmitter& mEmitter;
};

}  // namespace

ParticleEmitter::ParticleEmitter(int index, std::uint32_t magic)
    : Effect(index, magic), mLastEmitTime(gTime - RandomFloat(0.0f, 1.0f)) {}

ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::LoadKeys(const EffectDefinition& definition, const Vec3& position, const Vec3& direction) {
    const KeyValueFile& keys = definition.keys;
    keys.GetVec3("Pos", mPosition, Vec3());
    mPosition += position;
    keys.GetVec3("Vel", mBaseVelocity, Vec3());
    mBaseVelocity = Vec3(mBaseVelocity.x * direction.x, mBaseVelocity.y * direction.y, mBaseVelocity.z * direction.z);
    keys.GetVec3("Accel", mAcceleration, Vec3());
    keys.GetAngle("MaxDeltaH", mMaxDeltaH, 0.0f);
    keys.GetAngle("MaxDeltaP", mMaxDeltaP, 0.0f);
    keys.GetFloat("MinSize", mMinSize, 0.0f);
    keys.GetFloat("MaxSize", mMaxSize, 0.0f);
    keys.GetFloat("MinSizeVel", mMinSizeVel, 0.0f);
    keys.GetFloat("MaxSizeVel", mMaxSizeVel, 0.0f);
    keys.GetAngle("MinAngleVel", mMinAngleVel, 0.0f);
    keys.GetAngle("MaxAngleVel", mMaxAngleVel, 0.0f);
    keys.GetFloat("MinLife", mMinLife, 0.0f);
    keys.GetFloat("MaxLife", mMaxLife, 0.0f);
    float perSecond = 0.0f;
    keys.GetFloat("ParticlesSec", perSecond, 0.0f);
    mEmitInterval = 1.0f / std::max(perSecond, kMinParticlesPerSecond);
    float framesPerSecond = 0.0f;
    keys.GetFloat("TexAnimFps", framesPerSecond, 0.0f);
    mFrameInterval = 1.0f / std::max(framesPerSecond, kMinFramesPerSecond);
    keys.GetInt("MaxParticles", mMaxParticles, 0);
    std::string shader;
    keys.GetString("Shader", shader, kDefaultShader);
    mShader.Set(render::GetShader(shader));
    mTextures.clear();
    LoadEffectTextures(keys, mTextures, EffectTextureSource());
    keys.GetFloat("Alpha", mAlpha, 1.0f);
}

void ParticleEmitter::ScaleSizes(float factor) {
    mMinSize *= factor;
    mMaxSize *= factor;
    mMinSizeVel *= factor;
    mMaxSizeVel *= factor;
}

Texture* ParticleEmitter::FrameTexture(int frame) const {
    if (mTextures.empty()) return nullptr;
    const std::size_t at = frame >= 0 ? static_cast<std::size_t>(frame) % mTextures.size() : 0;
    return mTextures[at].As<Texture>();
}

bool ParticleEmitter::Step(Particle& p, float t, float dt) const {
    if (t > p.deathTime) return false;
    p.velocity += p.acceleration * dt;
    p.angle += p.angleVelocity * dt;
    p.size = std::max(0.0f, p.size + p.sizeVelocity * dt);
    p.alpha = std::clamp(p.alpha + p.alphaVelocity * dt, 0.0f, 1.0f);
    p.position += p.velocity * dt;
    if (t - p.lastFrameTime >= mFrameInterval) {
        p.lastFrameTime = t;
        // Without frames there is nothing to step through (and no count to wrap at).
        const int frames = static_cast<int>(mTextures.size());
        p.frame = frames > 0 ? (p.frame + 1) % frames : 0;
    }
    return true;
}

bool ParticleEmitter::TakeRecord(std::uint32_t& out) {
    if (mFree.empty()) {
        if (static_cast<int>(mLive.size()) < mMaxParticles) {
            mFree.push_back(static_cast<std::uint32_t>(mRecords.size()));
            mRecords.emplace_back();
        } else if (!mLive.empty()) {
            mFree.push_back(mLive.front());
            mLive.erase(mLive.begin());
        } else {
            // A limit of 0 (the key's default) allows no particle at all.
            return false;
        }
    }
    out = mFree.front();
    mFree.pop_front();
    mLive.push_back(out);
    return true;
}

void ParticleEmitter::Emit(Particle& p, float t) {
    const float life = RandomFloat(mMinLife, mMaxLife);
    Vec3 velocity;
    RandomizeDirection(velocity, mBaseVelocity, mMaxDeltaH, mMaxDeltaP);
    p.size = RandomFloat(mMinSize, mMaxSize);
    p.sizeVelocity = RandomFloat(mMinSizeVel, mMaxSizeVel);
    p.angleVelocity = RandomFloat(mMinAngleVel, mMaxAngleVel);
    // A particle spinning forwards takes one more draw, left unused: it is part of the shared
    // sequence that everything drawn after it (and every recorded walk) depends on.
    if (p.angleVelocity > 0.0f) RandomFloat(0.0f, 360.0f);
    const float startOffset = RandomFloat(0.0f, kMaxStartOffset);
    p.position = mPosition + velocity * startOffset;
    p.velocity = velocity;
    p.acceleration = mAcceleration;
    p.angle = 0.0f;
    p.alpha = 1.0f;
    // A particle without a life fades at once rather than dividing by zero.
    p.alphaVelocity = life > 0.0f ? -1.0f / life : -std::numeric_limits<float>::max();
    p.deathTime = t + life;
    p.frame = 0;
    mLastEmitTime = t;
}

bool ParticleEmitter::UpdateEffect() {
    const float t = gTime;
    const float dt = gFrameTime;
    // Survivors keep their order; the dead join the free list in the order they died.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < mLive.size(); ++i) {
        const std::uint32_t record = mLive[i];
        if (Step(mRecords[record], t, dt)) {
            mLive[kept++] = record;
        } else {
            mFree.push_back(record);
        }
    }
    mLive.resize(kept);

    if (!IsEnabled() || t - mLastEmitTime < mEmitInterval) return true;
    std::uint32_t record = 0;
    if (TakeRecord(record)) Emit(mRecords[record], t);
    return true;
}

void ParticleEmitter::Render(RenderContext& rc) {
    if (mLive.empty()) return;
    rc.AddDeferred(new ParticleItem(*this, rc.GetEyePos().Distance(mPosition)));
}
