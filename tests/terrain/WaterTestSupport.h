#pragma once

// A stand-in water object for the water sheet's tests: a scene object that owns one surface
// laid evenly over its box, as a pond owns its water.

#include <memory>

#include "render/Mesh.h"
#include "terrain/water/WaterRipple.h"
#include "terrain/water/WaterSurface.h"
#include "tests/scene/SceneTestSupport.h"

namespace watertest {

class TestPond : public Object, public WaterOwner {
public:
    static constexpr int sClassKey = kClassPond;
    TestPond(int index, std::uint32_t magic) : Object(index, magic) {}
    TW_OBJECT_CLASS(Object, "Pond")

    const BoundingBox& GetBounds() override { return box; }
    const Matrix* GetMatrix() override { return &matrix; }
    void SetMatrix(const Matrix& m) override { matrix = m; }
    void Render(RenderContext& rc) override {
        if (water) water->Render(rc);
    }
    WaterSurface* FindWaterSurface(std::uint32_t generation) override {
        return water && water->Generation() == generation ? water.get() : nullptr;
    }
    WaterRippleEmitter* CreateRipple(const Vec3& point, float strength, float rate, Object* owner) override {
        return ::CreateRipple(this, water.get(), box, point, strength, rate, owner);
    }
    // A new surface of columns x rows over the box (at its lowest height), its vertices at the
    // grid's points, every one fully shown.
    WaterSurface& Build(int columns, int rows, float flow = 0.0f) {
        water = std::make_unique<WaterSurface>();
        water->SetOwner(this);
        water->Create(columns, rows, flow);
        BufferLock lock(water->GetVertexBuffer(), false);
        auto* v = lock.As<MeshVertex>();
        for (int r = 0; v && r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const float u = static_cast<float>(c) / static_cast<float>(columns);
                const float t = static_cast<float>(r) / static_cast<float>(rows);
                const Vec3 p(box.min.x + (box.max.x - box.min.x) * u, box.min.y, box.min.z + (box.max.z - box.min.z) * t);
                v[r * columns + c] = MeshVertex(p, Vec3(0, 1, 0), u, t);
            }
        }
        BufferLock colours(water->GetColourBuffer(), false);
        auto* argb = colours.As<std::uint32_t>();
        for (int i = 0; argb && i < columns * rows; ++i) argb[i] = 0xFFFFFFFFu;
        return *water;
    }

    BoundingBox box{Vec3(0, 0, 0), Vec3(100, 0, 100)};
    Matrix matrix;
    std::unique_ptr<WaterSurface> water;
};

// The classes plus the stand-in pond and the ripple emitter.
inline std::map<int, const ControlClass*> WithWaterClasses(std::map<int, const ControlClass*> classes) {
    static const ControlClassOf<TestPond> pond("Pond");
    static const ControlClassOf<WaterRippleEmitter> ripple("WaterRippleEmitter");
    classes[kClassPond] = &pond;
    classes[kClassWaterRippleEmitter] = &ripple;
    return classes;
}

}  // namespace watertest
