#pragma once

// Helpers of the tests of single scene objects: an object's scene-file record written and read
// back on its own, and the scene terrain's heights set from a function of the plan position.

#include <string>

#include "app/DataStream.h"
#include "app/Object.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "terrain/Terrain.h"
#include "tests/terrain/TerrainDrawSupport.h"

namespace scenetest {

// The record the object's Save writes (after the "[Class]" line a scene file would hold).
inline std::string RecordText(Object& object) {
    MemoryStream out;
    out.Allocate(1 << 16);
    {
        Persist persist(&out);
        object.Save(persist);
    }
    return std::string(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.Tell()));
}

// The object's Load over a record.
inline void ReadRecord(Object& object, const std::string& text) {
    MemoryStream in;
    in.SetData(text.data(), text.size());
    Persist persist(&in);
    object.Load(persist);
}

// The terrain's relief from height(x, z) of each vertex's plan position, then one scene frame
// (the terrain rebuilds, draped objects follow).
template <typename F>
void ShapeTerrain(Scene& scene, Terrain& terrain, F height) {
    terraintest::SetRelief(terrain, height);
    scene.Update();
}

}  // namespace scenetest
