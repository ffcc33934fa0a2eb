#pragma once

// A scene with the real ground-shaping classes registered beside the stand-ins, a data store
// in memory with grey height images, and the object text helpers of the shaping tests.

#include <map>
#include <memory>
#include <string>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/Persist.h"
#include "platform/image/Image.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMap.h"
#include "tests/scene/SceneTestSupport.h"

namespace shapingtest {

// A grey picture of one level as TGA bytes.
inline std::string GreyTga(int size, int level) {
    img::Image image(size, size, 0xFF000000u | static_cast<std::uint32_t>(level) * 0x010101u);
    const std::vector<std::uint8_t> bytes = img::EncodeTga32(image);
    return std::string(bytes.begin(), bytes.end());
}

inline const std::map<int, const ControlClass*>& ShapingClasses() {
    static const ControlClassOf<HeightGrid> grid("HeightGrid");
    static const ControlClassOf<HeightMap> map("HeightMap");
    static const std::map<int, const ControlClass*> classes = [] {
        std::map<int, const ControlClass*> c = scenetest::StandardClasses();
        c[kClassHeightGrid] = &grid;
        c[kClassHeightMap] = &map;
        return c;
    }();
    return classes;
}

class ShapingFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        Start(ShapingClasses());
        terrain = scene->GetTerrain();
        ASSERT_NE(terrain, nullptr);
        scene->Update();  // the new terrain's first rebuild
    }
    void Configure(HeadlessOptions& options) override {
        auto source = std::make_unique<MemorySource>();
        source->Add("data\\heightmap\\white.tga", GreyTga(64, 255));
        source->Add("data\\heightmap\\black.tga", GreyTga(64, 0));
        // Left half black, right half white, 300 x 200: a texture would hold it at 512 x 256.
        img::Image halves(300, 200, 0xFF000000u);
        for (int y = 0; y < 200; ++y) {
            for (int x = 150; x < 300; ++x) halves.At(x, y) = 0xFFFFFFFFu;
        }
        const std::vector<std::uint8_t> bytes = img::EncodeTga32(halves);
        source->Add("data\\heightmap\\halves.tga", std::string(bytes.begin(), bytes.end()));
        source->Add("data\\default\\default.jpg", GreyTga(16, 255));
        options.source = std::move(source);
    }

    // The object's section as the scene file holds it.
    static std::string TextOf(Object& o) {
        MemoryStream out;
        out.Allocate(1 << 16);
        {
            Persist persist(&out);
            o.Save(persist);
        }
        return std::string(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.Tell()));
    }
    template <typename T>
    T* LoadText(const std::string& text) {
        T* o = Make<T>();
        MemoryStream in;
        in.SetData(text.data(), text.size());
        Persist persist(&in);
        o->Load(persist);
        scene->AddObject(o, true);
        return o;
    }
    // Raw terrain height at the vertex nearest a world point.
    int RawAt(float x, float z) const {
        return terrain->RawHeight(static_cast<int>(std::lround(x / gTerrainCellSize)),
                                  static_cast<int>(std::lround(z / gTerrainCellSize)));
    }
    bool GroundIsFlat() const {
        for (std::int16_t h : terrain->Heights()) {
            if (h != 0) return false;
        }
        return true;
    }

    Terrain* terrain = nullptr;
};

}  // namespace shapingtest
