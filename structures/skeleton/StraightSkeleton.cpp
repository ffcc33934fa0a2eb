#include "structures/skeleton/StraightSkeleton.h"

StraightSkeleton::StraightSkeleton() = default;
StraightSkeleton::~StraightSkeleton() = default;

void StraightSkeleton::Compute(const std::vector<SkelInputPoint>& polygon) { gaveUp_ = true; }

void StraightSkeleton::Collect(std::vector<SkelLine>& out, const std::vector<SkelInputPoint>&) {
    out.clear();
}
