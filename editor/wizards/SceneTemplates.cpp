/*
 * Reads ready-made groups of objects from style files, measures their outlines, pastes them
 * centred into the scene, and works out a fence that stops at a house. A centred paste goes from
 * loaded objects to outlines to the centre of their box, and ends in a single move. The fence
 * takes outlines as obstacles instead, so the house must already stand at its final place when the
 * fence is built.
 */
#include "editor/wizards/SceneTemplates.h"

#include <cmath>
#include <memory>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/Command.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/ObjectList.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneCommands.h"
#include "app/Shape.h"
#include "app/math/BoundingBox.h"
#include "app/math/Polygon.h"
#include "structures/Fence.h"

void LoadTemplateObjects(const std::string& file, std::vector<Object*>& out) {
    // Only the list is emptied; objects already in it are not deleted, so do not pass pointers
    // that are still owned through it.
    out.clear();
    std::unique_ptr<DataStream> stream = gDataStore ? gDataStore->Open(file) : nullptr;
    if (!stream) {
        App::Error(1100, file);
        return;
    }
    Persist persist(stream.get());
    if (!persist.CheckFileVersion(Scene::kFileVersion)) {
        App::Error(3504, file);
        return;
    }
    ObjectList list;
    std::string badClass;
    if (!list.Load(persist, &out, &badClass)) {
        out.clear();
        App::Error(3504, file);
    }
}

void DeleteTemplateObjects(std::vector<Object*>& objects) {
    if (gApp) {
        for (Object* o : objects) gApp->DeleteNow(o);
    }
    objects.clear();
}

// An object that matches several keys still gives one outline, and one without a shape is skipped,
// so the result can be shorter than the object list.
std::vector<std::vector<Vec3>> OutlinesOfKinds(const std::vector<Object*>& objects, const std::vector<int>& classKeys) {
    std::vector<std::vector<Vec3>> out;
    for (Object* o : objects) {
        bool wanted = false;
        for (int key : classKeys) wanted = wanted || o->IsKindOf(key);
        Shape* shape = wanted ? o->GetShape() : nullptr;
        if (shape) out.push_back(shape->WorldPoints());
    }
    return out;
}

// Takes the middle of the box, not the mean of the points: x values 0, 0 and 90 give 45, not 30.
// The flag is needed because an empty box has no corners worth averaging.
Vec3 OutlinesCentre(const std::vector<std::vector<Vec3>>& outlines) {
    BoundingBox box;
    box.SetEmpty();
    bool any = false;
    for (const auto& outline : outlines) {
        for (const Vec3& p : outline) {
            box.Extend(p);
            any = true;
        }
    }
    return any ? (box.min + box.max) * 0.5f : Vec3(0.0f, 0.0f, 0.0f);
}

int AddTemplateCentred(const std::string& file, const std::vector<int>& classKeys) {
    if (!gScene) return 0;
    std::vector<Object*> objects;
    LoadTemplateObjects(file, objects);
    if (objects.empty()) return 0;
    // Measured while the objects still stand where the file put them. A centre of (100, 0, 300)
    // makes the move below (1244, 0, 1044).
    const Vec3 centre = OutlinesCentre(OutlinesOfKinds(objects, classKeys));
    std::vector<Object*> previous;
    // The selection has to be read before the paste runs, because the paste selects the new
    // objects.
    gScene->GetSelection(previous, true);
    gUndoHistory.Execute(new PasteCommand(objects, previous));
    TranslateObjects(objects, Vec3(kLotMiddle, 0.0f, kLotMiddle) - centre);
    return static_cast<int>(objects.size());
}

bool MetricUnits() { return gSettings && gSettings->metric; }

// Metric sides are cut down, not rounded, to whole metres: 50 feet are 600 inches or 15.24 m,
// which becomes 15 m and comes back as about 590.55 inches.
float LotInches(int feet, bool metric) {
    const float inches = static_cast<float>(feet) * 12.0f;
    if (!metric) return inches;
    return std::trunc(inches * 0.0254f) * 39.37008f;
}

namespace {

// `from` moved 4 inches towards `toward`.
Vec3 StepBack(const Vec3& from, const Vec3& toward) {
    Vec3 d = toward - from;
    const float length = d.Length();
    // Two points that coincide give no direction to step in, and the division below needs a length
    // above zero.
    if (length < 1e-6f) return from;
    return from + d * (4.0f / length);
}

bool InsideAny(const Vec3& p, const std::vector<std::vector<Vec3>>& polygons) {
    for (const auto& polygon : polygons) {
        if (PointInPolygon(polygon, Vec2(p.x, p.z))) return true;
    }
    return false;
}

}  // namespace

// Finds the first side that meets an obstacle, then walks the rectangle the other way from that
// side's first corner until it meets one again. With corners at 600 and -600 and a house across
// the side z = -600 from x = -200 to 200, the run starts at (204, -600), passes (600, -600), (600,
// 600), (-600, 600) and (-600, -600), and ends at (-204, -600).
std::vector<Vec3> LotFencePoints(int widthFeet, int lengthFeet, bool metric, const Vec3& centre,
                                 std::vector<std::vector<Vec3>> obstacles) {
    for (auto& polygon : obstacles) {
        for (Vec3& p : polygon) p.y = 0.0f;
    }
    const float hw = LotInches(widthFeet, metric) * 0.5f;
    const float hl = LotInches(lengthFeet, metric) * 0.5f;
    std::vector<Vec3> corners = {Vec3(-hw, 0, hl) + centre, Vec3(hw, 0, hl) + centre, Vec3(hw, 0, -hl) + centre,
                                 Vec3(-hw, 0, -hl) + centre};
    const int n = static_cast<int>(corners.size());
    // Start at a corner outside the house.
    int turns = 0;
    // After a successful turn the first corner is outside, and so is each later one up to the
    // first crossing, so the run begins from a corner that stands free.
    while (turns < n && InsideAny(corners.front(), obstacles)) {
        std::rotate(corners.begin(), corners.begin() + 1, corners.end());
        ++turns;
    }
    if (turns == n) return {};

    std::vector<Vec3> points;
    for (int i = 0; i < n; ++i) {
        const Vec3& a = corners[static_cast<std::size_t>(i)];
        const Vec3& b = corners[static_cast<std::size_t>((i + 1) % n)];
        Vec3 hit;
        float best = 9999999.0f;
        if (!NearestEdgeCrossingInPolygons(a, b, obstacles, hit, best)) continue;
        // The run starts at the house on this side and walks back round the lot.
        points.push_back(StepBack(hit, a));
        points.push_back(a);
        int current = i;
        // The last of the n sides is the crossed side itself, taken from its other end, so a house
        // that meets just one side still ends the run.
        for (int step = 0; step < n; ++step) {
            const int before = (current + n - 1) % n;
            const Vec3& from = corners[static_cast<std::size_t>(current)];
            const Vec3& to = corners[static_cast<std::size_t>(before)];
            Vec3 crossing;
            float nearest = 9999999.0f;
            if (NearestEdgeCrossingInPolygons(from, to, obstacles, crossing, nearest)) {
                points.push_back(StepBack(crossing, from));
                break;
            }
            points.push_back(to);
            current = before;
        }
        return points;
    }
    points = corners;
    points.push_back(corners.front());
    return points;
}

// Buildings and decks are the obstacles, read at their present place. The fence is returned
// without being added to the scene, which is left to the caller.
Object* BuildLotFence(const std::string& fenceStyle, int widthFeet, int lengthFeet, bool metric,
                      const std::vector<Object*>& houseObjects, const Vec3& centre) {
    if (!gApp) return nullptr;
    const std::vector<Vec3> points = LotFencePoints(widthFeet, lengthFeet, metric, centre,
                                                    OutlinesOfKinds(houseObjects, {kClassBuilding, kClassDeck}));
    if (points.size() < 2) return nullptr;
    auto* fence = static_cast<Fence*>(gApp->CreateObject(kClassFence));
    if (!fence) return nullptr;
    fence->InitFromTool(points, "", fenceStyle, 0.0f, false, false);
    return fence;
}
