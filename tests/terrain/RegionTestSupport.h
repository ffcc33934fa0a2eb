#pragma once

// Scenes with the real Region and Path classes beside the stand-ins: regions made as the
// region tool makes them, and the terrain height under a point.

#include <map>
#include <vector>

#include "terrain/Path.h"
#include "terrain/Region.h"
#include "tests/scene/SceneTestSupport.h"

namespace regiontest {

inline std::map<int, const ControlClass*> WithRegionClasses(std::map<int, const ControlClass*> classes) {
    static const ControlClassOf<Region> region("Region");
    static const ControlClassOf<Path> path("Path");
    classes[kClassRegion] = &region;
    classes[kClassPath] = &path;
    return classes;
}

// The corners of an axis-aligned rectangle on the ground, sharp.
inline std::vector<Vec3> Rectangle(float x0, float z0, float x1, float z1) {
    return {Vec3(x0, 0, z0), Vec3(x1, 0, z0), Vec3(x1, 0, z1), Vec3(x0, 0, z1)};
}
inline std::vector<float> Sharp(size_t n) { return std::vector<float>(n, 1.0f); }

class RegionFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override { Start(WithRegionClasses(scenetest::StandardClasses())); }

    // A region as the tool places it, added to the scene.
    Region* AddRegion(const std::vector<Vec3>& points, float height = 0.0f) {
        auto* r = Make<Region>();
        r->InitFromTool(points, Sharp(points.size()));
        if (height != 0.0f) r->SetTopologyHeight(height);
        scene->AddObject(r, true);
        return r;
    }
    Path* AddPath(const std::vector<Vec3>& points, const std::vector<float>& widths) {
        auto* p = Make<Path>();
        p->InitFromTool(points, std::vector<float>(points.size(), 0.0f), widths);
        scene->AddObject(p, true);
        return p;
    }
    float GroundAt(float x, float z) { return scene->GetTerrain()->HeightAt(Vec3(x, 0, z)); }
};

}  // namespace regiontest
