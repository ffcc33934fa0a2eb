#include "structures/RoofFace.h"

#include "app/App.h"
#include "structures/skeleton/StraightSkeleton.h"

bool BuildRoof(std::vector<RoofFace>& faces, const std::vector<Vec3>& outline,
               const std::vector<double>& slopes) {
    App::Log("Invalid shape -- cannot build roof");
    return false;
}

bool TraceRoofFace(const std::vector<SkelLine>& lines, const Vec3& edgeStart, const Vec3& edgeEnd,
                   std::vector<Vec3>& points) {
    return false;
}
