/*
 * Builds a roof's ridge and hip lines by shrinking an outline inwards and recording the path of
 * its corners. The corners form a linked ring; a queue ordered by height hands out the moments
 * when an edge vanishes, a corner runs into a far edge or a last triangle closes, and each applied
 * event replaces vertices, adds lines and queues new events. Compute has to run before Collect,
 * which merges corners that coincide, links the lines into one face per outline edge and returns
 * an empty list on failure. Nothing clears the vertices between runs, so one object serves one
 * outline.
 */
#include "structures/skeleton/StraightSkeleton.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Index of the sections: the event queue; events of a vertex and split points; the wavefront's
// propagation and its three kinds of event; collection and face linking.

namespace {

// Generous multiples of what a regular outline needs (about 3n vertices, 4n lines, a few events
// per vertex): past them the events are going round in circles and the outline gets no roof.
size_t PoolLimit(size_t n) { return 16 * n + 64; }
// With four corners the limits come to 128 vertices, 192 lines and 8192 events.
size_t LineLimit(size_t n) { return 32 * n + 64; }
size_t EventLimit(size_t n) { return 64 * PoolLimit(n); }

// A vertex without neighbours is not part of a ring: peaks are never linked, nor are the corners
// of an outline of two points or fewer.
bool Active(const SkelVertex* v) { return !v->done && v->prev && v->next; }

// The axes of a and b lie on one line and face each other.
bool AxesFace(const SkelVertex* a, const SkelVertex* b) {
    // Coinciding positions are excluded because a ray always contains its own origin, so two
    // vertices on one spot would pass both tests.
    return RayContains(b->axis, a->position) && RayContains(a->axis, b->position) &&
           !SkelPointsEqual(a->position, b->position);
}

}  // namespace

StraightSkeleton::StraightSkeleton() = default;
StraightSkeleton::~StraightSkeleton() = default;

// ---- The event queue: a binary heap on the event height --------------------------------------

void StraightSkeleton::SiftUp(size_t hole, const SkelEvent& e) {
    while (hole > 0) {
        const size_t parent = (hole - 1) / 2;
        // A parent moves down only when it is higher by more than the tolerance, so events closer
        // together than that can leave the queue in either order.
        if (!SkelGreater(queue_[parent].height, e.height)) break;
        queue_[hole] = queue_[parent];
        hole = parent;
    }
    queue_[hole] = e;
}

void StraightSkeleton::PushEvent(const SkelEvent& e) {
    // This only makes room for one more slot; SiftUp writes the event to its final place.
    queue_.push_back(e);
    SiftUp(queue_.size() - 1, e);
}

SkelEvent StraightSkeleton::PopEvent() {
    // The queue must not be empty; Propagate tests that before each call.
    SkelEvent top = queue_.front();
    SkelEvent last = queue_.back();
    queue_.pop_back();
    const size_t size = queue_.size();
    if (size == 0) return top;
    // The hole left by the root runs down to a leaf along the lower children (the right one on
    // a tie), then the last element climbs from there.
    size_t hole = 0;
    for (;;) {
        const size_t left = 2 * hole + 1;
        if (left >= size) break;
        const size_t right = left + 1;
        size_t child = left;
        if (right < size && !SkelGreater(queue_[right].height, queue_[left].height)) child = right;
        queue_[hole] = queue_[child];
        hole = child;
    }
    SiftUp(hole, last);
    return top;
}

// ---- Events of a vertex -----------------------------------------------------------------------

SkelEvent StraightSkeleton::ComputeEvent(SkelVertex* v) {
    // v must already be linked into its ring. Three candidates compete: the crossing with the
    // previous axis, the crossing with the next axis and, at a reflex corner, a split of a far
    // edge. They are compared by ground distance from v, because they all lie on v's own axis.
    SkelVertex* p = v->prev;
    SkelVertex* n = v->next;

    SkelPoint i1 = AxesFace(v, p) ? SkelPoint::None() : IntersectRays(v->axis, p->axis);
    const double h1 = i1.IsNone() ? kSkelInfinity : HeightOverEdge(v->leftEdge, i1);
    const double d1 = HorizontalDistance(v->position, i1);

    SkelPoint i2 = AxesFace(v, n) ? SkelPoint::None() : IntersectRays(v->axis, n->axis);
    const double h2 = i2.IsNone() ? kSkelInfinity : HeightOverEdge(v->rightEdge, i2);
    const double d2 = HorizontalDistance(v->position, i2);

    double d3 = kSkelInfinity;
    SkelPoint split = SkelPoint::None();
    const double a = NormalizeAngle(v->leftEdge.angle - v->rightEdge.angle);
    // The difference is minus the inner angle: a square's corner gives -90 degrees and a reflex
    // corner of 270 gives +90. Straight and fully folded corners are let in as well, with
    // tolerance.
    const bool reflex = a > 0.0 || SkelEqual(a, 0.0) || SkelEqual(a, -kSkelPi);
    if (reflex) {
        const SkelPoint x = IntersectRays(v->leftEdge, v->rightEdge);
        // If the two edges meet ahead at a point other than v, they close in on each other and no
        // split is looked for. Crossing at v itself is the normal case of an outline corner, whose
        // edge rays both start there.
        if (x.IsNone() || SkelPointsEqual(x, v->position)) {
            SkelVertex* e1 = nullptr;
            SkelVertex* e2 = nullptr;
            split = NearestSplit(v, d3, e1, e2);
        }
    }

    SkelEvent event;
    if (!split.IsNone() && SkelLessEqual(d3, d1) && SkelLessEqual(d3, d2)) {
        event.point = split;
        event.left = v;
        event.right = v;
        event.kind = SkelEvent::Kind::kSplit;
        // The split height is stored only after the test: it judges against 0.
        event.height = 0.0;
        if (InvalidSplit(v, event)) {
            // The dropped split must also lose its distance, or the neighbour crossings below
            // would still be measured against it.
            d3 = kSkelInfinity;
            event = SkelEvent();
        } else {
            event.height = split.height;
        }
    }
    // On a tie the neighbour crossing replaces the split chosen above, and the previous neighbour
    // goes before the next. A missing crossing has an infinite distance and fails these tests.
    if (SkelLessEqual(d1, d2) && SkelLessEqual(d1, d3)) {
        event = SkelEvent();
        event.point = i1;
        event.point.height = h1;
        event.left = p;
        event.right = v;
        event.height = h1;
    } else if (SkelLessEqual(d2, d1) && SkelLessEqual(d2, d3)) {
        event = SkelEvent();
        event.point = i2;
        event.point.height = h2;
        event.left = v;
        event.right = n;
        event.height = h2;
    }
    // PushEventOf drops an event with this height.
    if (event.point.IsNone()) event.height = kSkelInfinity;
    return event;
}

SkelPoint StraightSkeleton::NearestSplit(SkelVertex* v, double& distance, SkelVertex*& e1,
                                         SkelVertex*& e2) {
    distance = kSkelInfinity;
    e1 = nullptr;
    e2 = nullptr;
    for (SkelVertex* candidate : pool_) {
        // An edge is named by its first vertex, so these two exclusions are v's own right and left
        // edge.
        if (!Active(candidate) || candidate == v || candidate->next == v) continue;
        const SkelPoint s = SplitPointForEdge(v, candidate, candidate->next);
        if (s.IsNone()) continue;
        const double d = HorizontalDistance(v->position, s);
        // Of two edges equally near within the tolerance, the one found first in the pool stays.
        if (!e1 || SkelLess(d, distance)) {
            distance = d;
            e1 = candidate;
            e2 = candidate->next;
        }
    }
    if (!e1) {
        distance = kSkelInfinity;
        return SkelPoint::None();
    }
    const SkelPoint s = SplitPointRaw(v, e1, e2);
    distance = HorizontalDistance(v->position, s);
    return s;
}

SkelPoint StraightSkeleton::SplitPointForEdge(SkelVertex* v, SkelVertex* e1, SkelVertex* e2) {
    // The edge is looked at forwards from its start and backwards from its end, so the axis has to
    // run ahead into the edge's line on at least one of them.
    if (IntersectRays(v->axis, e1->rightEdge).IsNone() &&
        IntersectRays(v->axis, e2->leftEdge).IsNone())
        return SkelPoint::None();
    const SkelPoint s = SplitPointRaw(v, e1, e2);
    if (s.IsNone()) return s;
    // s must lie in the strip the edge sweeps between the axes of its two ends.
    const double alpha1 = NormalizeAngle(e1->axis.angle - e1->rightEdge.angle);
    const double alpha2 = NormalizeAngle(e2->axis.angle - e2->leftEdge.angle);
    const double beta1 = NormalizeAngle(AngleTowards(e1->position, s) - e1->rightEdge.angle);
    const double beta2 = NormalizeAngle(AngleTowards(e2->position, s) - e2->leftEdge.angle);
    if (SkelLessEqual(alpha1, beta1) && SkelLessEqual(beta1, 0.0) && SkelLessEqual(0.0, beta2) &&
        SkelLessEqual(beta2, alpha2))
        return s;
    return SkelPoint::None();
}

SkelPoint StraightSkeleton::SplitPointRaw(SkelVertex* v, SkelVertex* e1, SkelVertex* e2) {
    const SkelPoint a = IntersectLines(v->rightEdge, e2->leftEdge);
    const SkelPoint b = IntersectLines(v->leftEdge, e1->rightEdge);
    // The edge is refused when one of v's own edges runs ahead into its line. A parallel edge has
    // no such crossing, and then the test does not apply.
    if (!a.IsNone() && !b.IsNone() && (RayContains(v->rightEdge, a) || RayContains(v->leftEdge, b)))
        return SkelPoint::None();
    const SkelPoint f = IntersectLines(e1->rightEdge, v->axis);
    if (f.IsNone()) return f;
    // Back from the crossing towards v, rising as the edge's roof plane does along it.
    SkelRay r = SkelRay::Towards(f, v->position, 0.0, true);
    // The sine scales the plane's rise to the direction walked: square to the edge it is the full
    // slope, along the edge none. The ray is marked as a bisector so that the crossing below
    // balances the two rises instead of taking the midpoint. If v starts at height 0, 12 away from
    // the edge, with rise 1 against 3, they meet 9 from v at height 9.
    r.slope = std::atan(std::sin(e1->rightEdge.angle - r.angle) * std::tan(e1->rightEdge.slope));
    SkelPoint s = IntersectRays(v->axis, r);
    if (s.IsNone()) return s;
    s.height = HeightOverEdge(v->leftEdge, s);
    return s;
}

bool StraightSkeleton::InvalidSplit(SkelVertex* v, const SkelEvent& event) {
    for (SkelVertex* w : pool_) {
        if (!Active(w) || w == event.left || w == event.right) continue;
        if (AxesFace(v, w)) continue;
        const SkelPoint x = IntersectRays(v->axis, w->axis);
        if (x.IsNone()) continue;
        const double hv = HeightOverEdge(v->leftEdge, x);
        // ComputeEvent passes a height of 0, so a split is refused only when another live axis
        // crosses v's axis at about ground level, measured over the left edges of both.
        if (SkelLessEqual(hv, event.height) &&
            SkelLessEqual(HeightOverEdge(w->leftEdge, x), hv + kSkelTolerance))
            return true;
    }
    return false;
}

// ---- Propagation of the wavefront -------------------------------------------------------------

SkelVertex* StraightSkeleton::AddVertex(std::unique_ptr<SkelVertex> v) {
    // The storage owns the vertex, while the pool is a working list from which Collect later
    // removes entries. Callers pass the pool's size as id, so until then an id is also the index
    // in the pool.
    SkelVertex* raw = v.get();
    storage_.push_back(std::move(v));
    pool_.push_back(raw);
    return raw;
}

namespace {

SkelLine LineBetween(const SkelVertex* lower, const SkelVertex* higher, int id) {
    SkelLine line;
    line.lower = lower->id;
    line.higher = higher->id;
    line.lowerPoint = lower->position;
    line.higherPoint = higher->position;
    line.id = id;
    return line;
}

}  // namespace

void StraightSkeleton::AddLine(SkelVertex* lower, SkelVertex* higher) {
    lines_.push_back(LineBetween(lower, higher, static_cast<int>(lines_.size())));
}

void StraightSkeleton::PushEventOf(SkelVertex* v) {
    const SkelEvent e = ComputeEvent(v);
    // An event without a point would come back for ever.
    if (!e.point.IsNone() && e.height != kSkelInfinity) PushEvent(e);
}

bool StraightSkeleton::OverBound() const {
    const size_t n = static_cast<size_t>(outlineCount_);
    return pool_.size() > PoolLimit(n) || lines_.size() > LineLimit(n);
}

void StraightSkeleton::Compute(const std::vector<SkelInputPoint>& polygon) { Propagate(polygon); }

void StraightSkeleton::Begin(const std::vector<SkelInputPoint>& input) {
    std::vector<SkelInputPoint> polygon = input;
    // A point on the same spot as the one before it is dropped, whatever its height, since an edge
    // without length has no direction. The last point is not compared with the first.
    for (size_t i = 1; i < polygon.size();) {
        const SkelPoint a{polygon[i - 1].x, 0.0, polygon[i - 1].z};
        const SkelPoint b{polygon[i].x, 0.0, polygon[i].z};
        if (SkelPointsEqual(a, b))
            polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const SkelInputPoint& before = polygon[(i + n - 1) % n];
        const SkelInputPoint& after = polygon[(i + 1) % n];
        SkelVertex* v = AddVertex(std::make_unique<SkelVertex>(before, polygon[i], after,
                                                               static_cast<int>(pool_.size())));
        outline_.push_back(v->position);
        // Outline lines run from a point to the next one in outline order, whatever their heights;
        // LinkFaces and WalkFace find an edge by that direction.
        if (i > 0) outlineLines_.push_back(LineBetween(pool_[i - 1], v, -1));
    }
    if (n > 0) outlineLines_.push_back(LineBetween(pool_[n - 1], pool_[0], -1));
    outlineCount_ = static_cast<int>(n);
    if (n <= 2) return;

    // The ring is closed in a second pass because the neighbours must all exist first.
    for (size_t i = 0; i < n; ++i) {
        pool_[i]->prev = pool_[(i + n - 1) % n];
        pool_[i]->next = pool_[(i + 1) % n];
    }
}

void StraightSkeleton::Propagate(const std::vector<SkelInputPoint>& polygon) {
    Begin(polygon);
    const size_t n = static_cast<size_t>(outlineCount_);
    if (n <= 2) return;
    // The first events need the complete ring, since each looks at both neighbours and at the far
    // edges.
    for (size_t i = 0; i < n; ++i) PushEventOf(pool_[i]);

    size_t events = 0;
    while (!queue_.empty()) {
        if (++events > EventLimit(n) || OverBound()) {
            gaveUp_ = true;
            return;
        }
        const SkelEvent e = PopEvent();
        SkelVertex* l = e.left;
        SkelVertex* r = e.right;
        // Events are not taken out of the queue when their vertices are replaced, so outdated ones
        // are sorted out here. If one of the two is still alive, its event was aimed at a partner
        // that is gone, and a new one is worked out for it.
        if (l->done && r->done) continue;
        if (l->done || r->done) {
            PushEventOf(l->done ? r : l);
            continue;
        }
        if (e.point.IsNone()) continue;
        // l and r are neighbours here, so if two steps back from l lead to r, the ring has just
        // three vertices and closes in a single point.
        if (e.kind == SkelEvent::Kind::kSplit)
            ApplySplitEvent(e);
        else if (r == l->prev->prev || l == r->next->next)
            ApplyPeakEvent(e);
        else
            ApplyEdgeEvent(e);
    }
    // The last event can pass a limit after the check at the top of the loop.
    if (OverBound()) gaveUp_ = true;
}

void StraightSkeleton::ApplyPeakEvent(const SkelEvent& e) {
    SkelVertex* l = e.left;
    SkelVertex* r = e.right;
    // The third vertex of the ring ends in the same peak. Since the ring is used up, the peak is
    // marked done and gets no event.
    SkelVertex* m = l->prev;
    l->done = true;
    r->done = true;
    m->done = true;
    SkelVertex* peak = AddVertex(std::make_unique<SkelVertex>(e.point, l, r, static_cast<int>(pool_.size())));
    peak->done = true;
    AddLine(l, peak);
    AddLine(r, peak);
    AddLine(m, peak);
}

void StraightSkeleton::ApplyEdgeEvent(const SkelEvent& e) {
    SkelVertex* l = e.left;
    SkelVertex* r = e.right;
    // The edge between l and r has shrunk to nothing, so the new vertex goes on between l's left
    // edge and r's right edge.
    SkelVertex* v = AddVertex(std::make_unique<SkelVertex>(e.point, l, r, static_cast<int>(pool_.size())));
    v->prev = l->prev;
    v->next = r->next;
    l->prev->next = v;
    r->next->prev = v;
    // These links lead from a replaced vertex to its successor, which is what Highest follows.
    l->higher = v;
    r->higher = v;
    l->done = true;
    r->done = true;
    // This must come after the linking and the done marks, because the new event reads the
    // neighbours and skips finished vertices.
    PushEventOf(v);
    AddLine(l, v);
    AddLine(r, v);
}

void StraightSkeleton::ApplySplitEvent(const SkelEvent& e) {
    SkelVertex* v = e.left;
    double distance = 0.0;
    SkelVertex* e1 = nullptr;
    SkelVertex* e2 = nullptr;
    const SkelPoint s = NearestSplit(v, distance, e1, e2);
    // The wavefront moved since the event was queued: v has a nearer edge now, or none.
    if (s.IsNone() || !SkelPointsEqual(s, e.point)) return;

    // v cuts the ring in two. n1 goes on between the split edge and v's right edge, n2 between v's
    // left edge and the split edge, both starting from the same point.
    SkelVertex* n1 = AddVertex(std::make_unique<SkelVertex>(e.point, e2, v, static_cast<int>(pool_.size())));
    SkelVertex* n2 = AddVertex(std::make_unique<SkelVertex>(e.point, v, e1, static_cast<int>(pool_.size())));
    v->done = true;

    SkelVertex* h1 = SkelVertex::Highest(e1);
    // n1 closes the part from v's next vertex round to e1, and n2 the part from e2 round to v's
    // previous vertex.
    n1->prev = h1;
    n1->next = v->next;
    h1->next = n1;
    v->next->prev = n1;
    SkelVertex* h2 = SkelVertex::Highest(e2);
    n2->prev = v->prev;
    n2->next = h2;
    v->prev->next = n2;
    h2->prev = n2;
    v->higher = n2;

    AddLine(v, n1);
    // n1 and n2 share one position, so Collect merges them and these two lines drop out as having
    // no length.
    AddLine(n1, n2);
    AddLine(n2, n1);

    // If v's next vertex is also the start of the split edge, this part holds just two vertices.
    // It has no area left, so one line closes it and no event is queued; the other part is treated
    // the same way below.
    if (v->next == h1) {
        n1->done = true;
        h1->done = true;
        AddLine(n1, h1);
    } else {
        PushEventOf(n1);
    }
    if (v->prev == h2) {
        n2->done = true;
        v->prev->done = true;
        AddLine(n2, v->prev);
    } else {
        PushEventOf(n2);
    }
}

// ---- Collection and face linking --------------------------------------------------------------

void StraightSkeleton::Collect(std::vector<SkelLine>& out, const std::vector<SkelInputPoint>& polygon) {
    // The list is emptied first, so each early return below leaves the caller with no lines.
    out.clear();
    if (gaveUp_) return;
    // Outline lines go to the front, so a search from the start finds them before skeleton lines.
    lines_.insert(lines_.begin(), outlineLines_.begin(), outlineLines_.end());
    outlineLines_.clear();

    // Events that end on one spot each made their own vertex; the earliest stands for them all,
    // and the lines move to its id and exact position. Outline corners are passed over and stay as
    // they are.
    for (size_t i = static_cast<size_t>(outlineCount_); i < pool_.size(); ++i) {
        SkelVertex* r = pool_[i];
        for (size_t j = i + 1; j < pool_.size();) {
            SkelVertex* later = pool_[j];
            if (!SkelPointsEqual(later->position, r->position)) {
                ++j;
                continue;
            }
            for (SkelLine& line : lines_) {
                if (line.lower == later->id) {
                    line.lower = r->id;
                    line.lowerPoint = r->position;
                }
                if (line.higher == later->id) {
                    line.higher = r->id;
                    line.higherPoint = r->position;
                }
            }
            pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }

    std::vector<SkelLine> kept;
    kept.reserve(lines_.size());
    for (SkelLine& line : lines_) {
        // Both ends were merged into one vertex, so the line has no length.
        if (line.lower == line.higher) continue;
        // The id has to equal the index, because the face links store ids and use them to look
        // lines up; -1 marks a link not yet set.
        line.id = static_cast<int>(kept.size());
        line.lowerLeft = line.lowerRight = line.higherLeft = line.higherRight = -1;
        kept.push_back(line);
    }
    lines_ = std::move(kept);

    std::vector<SkelPoint> outline;
    outline.reserve(polygon.size());
    for (const SkelInputPoint& p : polygon) outline.push_back({p.x, p.height, p.z});
    if (!LinkFaces(outline)) return;
    // A skeleton corner within the tolerance of an edge's end can close that edge's walk early;
    // the list is handed out only when every face reads back closed.
    std::vector<SkelPoint> face;
    for (size_t a = 0; a < outline.size(); ++a)
        if (!WalkFace(lines_, outline[a], outline[(a + 1) % outline.size()], face)) return;
    out = lines_;
}

// Reads one face back by following the links LinkFaces set on entering a line, so it runs against
// the direction in which they were made. It fails on a missing link or a ring that does not return
// to its first line.
bool StraightSkeleton::WalkFace(const std::vector<SkelLine>& lines, const SkelPoint& from,
                                const SkelPoint& to, std::vector<SkelPoint>& points) {
    points.clear();
    int first = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (SkelPointsEqual(lines[i].lowerPoint, from) && SkelPointsEqual(lines[i].higherPoint, to)) {
            first = static_cast<int>(i);
            break;
        }
    }
    if (first < 0) return false;
    const int count = static_cast<int>(lines.size());
    int current = first;
    bool lowerEnd = true;
    // A closed face passes each line at most once each way; a longer walk is a broken link ring.
    for (int steps = 0;; ++steps) {
        if (steps > 2 * count) return false;
        const SkelLine& line = lines[static_cast<size_t>(current)];
        const SkelPoint& p = lowerEnd ? line.lowerPoint : line.higherPoint;
        points.push_back(p);
        const int next = lowerEnd ? line.lowerRight : line.higherLeft;
        if (next < 0 || next >= count) return false;
        if (next == first) break;
        // The walk arrives at one end of the next line and continues from the opposite one.
        lowerEnd = SkelPointsEqual(p, lines[static_cast<size_t>(next)].higherPoint);
        current = next;
    }
    // The walk gathers from, the far corners and then to. Reversing and moving the last point to
    // the front gives from, to and the rest: A, P, B becomes B, P, A and then A, B, P.
    std::reverse(points.begin(), points.end());
    std::rotate(points.begin(), points.end() - 1, points.end());
    return true;
}

int StraightSkeleton::NextFaceLine(int current, bool atHigher, bool& enterHigher) const {
    const SkelLine& cur = lines_[static_cast<size_t>(current)];
    const SkelPoint& node = atHigher ? cur.higherPoint : cur.lowerPoint;
    const SkelPoint& far = atHigher ? cur.lowerPoint : cur.higherPoint;
    // u is the direction of travel into the node, and v below is the direction out along a
    // candidate.
    const double ux = node.x - far.x;
    const double uz = node.z - far.z;
    const double uLength = std::sqrt(ux * ux + uz * uz);
    int best = -1;
    double bestAngle = 0.0;
    for (const SkelLine& line : lines_) {
        if (line.id == current) continue;
        bool higherEnd;
        if (SkelPointsEqual(line.lowerPoint, node))
            higherEnd = false;
        else if (SkelPointsEqual(line.higherPoint, node))
            higherEnd = true;
        else
            continue;
        const SkelPoint& other = higherEnd ? line.lowerPoint : line.higherPoint;
        const double vx = other.x - node.x;
        const double vz = other.z - node.z;
        const double vLength = std::sqrt(vx * vx + vz * vz);
        // A line of no length has no direction to turn to.
        if (vLength == 0.0 || uLength == 0.0) continue;
        const double cosine = (ux * vx + uz * vz) / (uLength * vLength);
        const double c = vz * ux - uz * vx;
        // This orders the turns without computing an angle: straight back is 0, a right angle to
        // the left 1, straight on 2, a right angle to the right 3, and sharper right turns
        // approach 4. The largest wins, so the walk keeps to the face on its right, with x to the
        // right and z up.
        const double pseudoAngle = c >= 0.0 ? 1.0 + cosine : 3.0 - cosine;
        if (best < 0 || SkelGreater(pseudoAngle, bestAngle)) {
            best = line.id;
            bestAngle = pseudoAngle;
            enterHigher = higherEnd;
        }
    }
    return best;
}

bool StraightSkeleton::LinkFaces(const std::vector<SkelPoint>& outline) {
    const size_t n = outline.size();
    for (size_t a = 0; a < n; ++a) {
        const SkelPoint& from = outline[a];
        const SkelPoint& to = outline[(a + 1) % n];
        int current = -1;
        for (const SkelLine& line : lines_) {
            if (SkelPointsEqual(line.lowerPoint, from) && SkelPointsEqual(line.higherPoint, to)) {
                current = line.id;
                break;
            }
        }
        if (current < 0) return false;
        // The walk starts at the far end of the outline edge and goes round until a chosen line
        // leads back to that point; normally that is the edge itself, which closes the ring.
        bool atHigher = true;
        // Every step fills two free slots, so the walk ends within two steps per line.
        for (;;) {
            bool enterHigher = false;
            const int chosen = NextFaceLine(current, atHigher, enterHigher);
            if (chosen < 0) return false;
            SkelLine& cur = lines_[static_cast<size_t>(current)];
            SkelLine& next = lines_[static_cast<size_t>(chosen)];
            // A line has two slots at each end, one pair for each direction of travel, so the
            // faces on its two sides can both use it.
            int& leave = atHigher ? cur.higherRight : cur.lowerLeft;
            int& enter = enterHigher ? next.higherLeft : next.lowerRight;
            // A filled slot means this side of the line already belongs to a walk, so the lines do
            // not divide into clean faces and the whole linking fails.
            if (leave >= 0 || enter >= 0) return false;
            leave = chosen;
            enter = current;
            const SkelPoint& far = enterHigher ? next.lowerPoint : next.higherPoint;
            if (SkelPointsEqual(far, to)) break;
            current = chosen;
            // The line was entered at one end, so it is left at the other.
            atHigher = !enterHigher;
        }
    }
    return true;
}
