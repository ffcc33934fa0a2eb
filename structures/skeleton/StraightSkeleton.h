#pragma once

#include <memory>
#include <vector>

#include "structures/skeleton/SkelGeometry.h"

// A skeleton arc between two vertices, lower before higher. The link slots hold the ids (list
// indices after `Collect`) of the lines that continue the face walks round each end, -1 for
// none; the two end points are copied out of the vertices, so a collected list stands alone.
struct SkelLine {
    int lower = -1;  // vertex ids
    int higher = -1;
    SkelPoint lowerPoint;
    SkelPoint higherPoint;
    int lowerLeft = -1;
    int lowerRight = -1;
    int higherLeft = -1;
    int higherRight = -1;
    int id = -1;
};

struct SkelEvent {
    enum class Kind { kEdge, kSplit };
    SkelPoint point = SkelPoint::None();
    SkelVertex* left = nullptr;
    SkelVertex* right = nullptr;
    double height = kSkelInfinity;
    Kind kind = Kind::kEdge;
};

// The weighted straight skeleton of one roof outline, by the event-driven wavefront method.
// One solver serves one roof: Compute, then Collect once, then discard it. The outline must run
// with the interior on the left of each edge seen from above (the y of its Newell normal is not
// negative). Not thread-safe; cost about n^2 for n outline vertices.
class StraightSkeleton {
public:
    StraightSkeleton();
    ~StraightSkeleton();
    StraightSkeleton(const StraightSkeleton&) = delete;
    StraightSkeleton& operator=(const StraightSkeleton&) = delete;

    void Compute(const std::vector<SkelInputPoint>& polygon);
    // The skeleton lines (outline edges first) linked into one closed face walk per outline
    // edge; empty when they cannot be linked or when Compute gave up.
    void Collect(std::vector<SkelLine>& out, const std::vector<SkelInputPoint>& polygon);

    // Reads the face of the outline edge from -> to back from collected lines, along the
    // lowerRight and higherLeft links: points starts with from, to and runs on round the face.
    // False when the walk dead-ends, leaves the list or does not come back within two passes
    // over every line.
    static bool WalkFace(const std::vector<SkelLine>& lines, const SkelPoint& from, const SkelPoint& to,
                         std::vector<SkelPoint>& points);

    // Compute stopped at its bound on the pool, line or event counts.
    bool GaveUp() const { return gaveUp_; }

    // The solver's steps, exposed for the tests. Begin makes the outline's vertices, edge lines
    // and ring without queueing any event, so that the steps below can be tried on the outline.
    void Begin(const std::vector<SkelInputPoint>& polygon);
    void PushEvent(const SkelEvent& e);
    SkelEvent PopEvent();
    bool QueueEmpty() const { return queue_.empty(); }
    SkelEvent ComputeEvent(SkelVertex* v);
    // Split point on the nearest edge for v: point (none when there is none), its distance, and
    // the edge's two vertices.
    SkelPoint NearestSplit(SkelVertex* v, double& distance, SkelVertex*& e1, SkelVertex*& e2);
    SkelPoint SplitPointForEdge(SkelVertex* v, SkelVertex* e1, SkelVertex* e2);
    SkelPoint SplitPointRaw(SkelVertex* v, SkelVertex* e1, SkelVertex* e2);
    bool InvalidSplit(SkelVertex* v, const SkelEvent& event);

    const std::vector<SkelVertex*>& Pool() const { return pool_; }
    const std::vector<SkelLine>& Lines() const { return lines_; }

private:
    void Propagate(const std::vector<SkelInputPoint>& polygon);
    // Places e at hole or above it, moving higher parents down.
    void SiftUp(size_t hole, const SkelEvent& e);
    SkelVertex* AddVertex(std::unique_ptr<SkelVertex> v);
    void AddLine(SkelVertex* lower, SkelVertex* higher);
    void PushEventOf(SkelVertex* v);
    void ApplyPeakEvent(const SkelEvent& e);
    void ApplyEdgeEvent(const SkelEvent& e);
    void ApplySplitEvent(const SkelEvent& e);
    bool LinkFaces(const std::vector<SkelPoint>& outline);
    // The line that continues the face walk from `current` at its higher (or lower) end, -1 for
    // none; `enterHigher` tells which of its ends touches the node.
    int NextFaceLine(int current, bool atHigher, bool& enterHigher) const;
    bool OverBound() const;

    std::vector<std::unique_ptr<SkelVertex>> storage_;
    std::vector<SkelVertex*> pool_;
    std::vector<SkelEvent> queue_;
    std::vector<SkelLine> lines_;
    std::vector<SkelLine> outlineLines_;
    std::vector<SkelPoint> outline_;
    int outlineCount_ = 0;
    bool gaveUp_ = false;
};
