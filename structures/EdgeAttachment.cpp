/*
 * Saves and restores a place on a host's edge, and measures in plan, ignoring y, how far a point
 * lies from a closed outline.
 */
#include "structures/EdgeAttachment.h"

#include <algorithm>
#include <cmath>

#include "app/Control.h"
#include "app/Persist.h"

void EdgeAttachment::Write(Persist& persist) const {
    host.Write(persist);
    persist.WriteInt("ID", pointId);
    persist.WriteFloat("Dist", fraction);
}

void EdgeAttachment::Read(Persist& persist) {
    ObjectHandle stored;
    stored.Read(persist);
    persist.ReadInt("ID", pointId, 0);
    persist.ReadFloat("Dist", fraction, 0.0f);
    // The handle read is mapped to a present control first; a null result leaves the host empty,
    // so callers must test it.
    Control* created = persist.MapHandle(stored);
    if (created) {
        host.Set(created);
    } else {
        host.Clear();
    }
}

namespace {

float PlanDistanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const float ex = b.x - a.x, ez = b.z - a.z;
    const float length2 = ex * ex + ez * ez;
    float t = 0.0f;
    // The clamp keeps the nearest point between the ends. An edge without plan length keeps t at 0
    // and measures to a.
    if (length2 > 0.0f) t = std::clamp(((p.x - a.x) * ex + (p.z - a.z) * ez) / length2, 0.0f, 1.0f);
    const float dx = p.x - (a.x + ex * t), dz = p.z - (a.z + ez * t);
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

float PlanDistanceToOutline(const std::vector<Vec3>& outline, const Vec3& point, float none) {
    const size_t n = outline.size();
    if (n < 2) return none;
    float best = none;
    // The modulo closes the outline from the last point to the first.
    for (size_t i = 0; i < n; ++i) best = std::min(best, PlanDistanceToSegment(point, outline[i], outline[(i + 1) % n]));
    return best;
}
