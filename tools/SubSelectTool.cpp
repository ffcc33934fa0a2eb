// Point selection by click (points and edges), SHIFT and marquee, CTRL insertion with its
// marker, one undoable change per mouse action.

#include "tools/SubSelectTool.h"

#include <algorithm>

#include "app/App.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/SceneCommands.h"
#include "app/math/HitQuery.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/VirtualKeys.h"
#include "render/View.h"
#include "tools/ViewInput.h"

namespace {

struct PointPickContext {
    // Asked by both the filter and the collector.
    SubSelectTool* tool;
    // Null when InsertPointAt runs the query, which has no collector.
    std::vector<PointHit>* hits;
};

bool PointFilter(const HitQuery& query, Object* object) {
    return static_cast<const PointPickContext*>(query.context)->tool->CanSelect(object);
}

// Every point the ray passes: the query is opened again after each.
void CollectPoint(HitQuery& query) {
    auto* context = static_cast<PointPickContext*>(query.context);
    if (query.hitObject && context->tool->CanSelect(query.hitObject)) {
        // The hit part serves as the point's index within its object. Unlike the object pick,
        // nothing is merged here or sorted later, so one object may appear with several points.
        context->hits->push_back(PointHit{query.hitObject, query.hitPart, query.hitDistance, query.hitPoint});
    }
    query.hitDistance = kFarValue;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Picking and selecting

void SubSelectTool::PickPoints(const CPoint& p, std::vector<PointHit>& hits, int* selected, int* unselected, bool* edge,
                               bool withEdges) {
    hits.clear();
    if (selected) *selected = 0;
    if (unselected) *unselected = 0;
    if (edge) *edge = false;
    if (!gView || !gScene) return;
    Vec3 nearPoint, farPoint;
    gView->GetPickRay(p, nearPoint, farPoint);
    PointPickContext context{this, &hits};
    {
        HitQuery query(nearPoint, farPoint, kPointFlags, &PointFilter, &CollectPoint, nullptr, kPickMode);
        query.context = &context;
        gScene->PickPoint(query);
    }
    // Edges are tried only when no point was hit, so a point always wins over the edge it lies on.
    // The second query is a fresh one, and the edge's points arrive through the same collector.
    if (withEdges && hits.empty()) {
        HitQuery query(nearPoint, farPoint, kPointFlags, &PointFilter, &CollectPoint, nullptr, kPickMode);
        query.context = &context;
        gScene->PickSegment(query);
        if (edge) *edge = !hits.empty();
    }
    // Counts points, not objects: one object with two points under the cursor adds two.
    for (const PointHit& h : hits) {
        int* count = h.object->IsPointSelected(h.index) ? selected : unselected;
        if (count) ++*count;
    }
}

// Finds the place on an outline under the cursor. With commit the point is inserted through the
// undo history; without it only the marker is drawn there. The result tells whether an outline was
// hit.
bool SubSelectTool::InsertPointAt(const CPoint& p, bool commit) {
    mMarkerShown = false;
    if (!gView || !gScene) return false;
    Vec3 nearPoint, farPoint;
    gView->GetPickRay(p, nearPoint, farPoint);
    // No callback is given, so nothing reopens the query and its own hit is read afterwards.
    HitQuery query(nearPoint, farPoint, kOutlineFlags, &PointFilter, nullptr, nullptr, kPickMode);
    PointPickContext context{this, nullptr};
    query.context = &context;
    gScene->PickOutline(query);
    if (!query.HasHit() || !query.hitObject) return false;
    if (commit) {
        gUndoHistory.Execute(new InsertPointCommand(query.hitObject, query.hitPoint, query.hitPart));
        return true;
    }
    mMarkerPoint = query.hitPoint;
    const wnd::POINT screen = gView->WorldToScreen(query.hitPoint);
    // The screen position is kept so that HideMarker puts the pixels back exactly where they were
    // taken.
    mMarkerScreen = CPoint{screen.x, screen.y};
    wnd::HWND window = ViewInputWindow();
    const wnd::DrawContext surface = window ? wnd::GetDrawContext(window) : wnd::DrawContext{};
    if (surface.IsValid()) {
        {
            gdi::DC dc(surface);
            const int half = kMarkerSize / 2;
            const int left = screen.x - half;
            const int top = screen.y - half;
            mMarkerBackground = gdi::Bitmap(kMarkerSize, kMarkerSize);
            gdi::DC saved(mMarkerBackground);
            // The background must be copied before the ellipse is drawn, or hiding the marker
            // would paint the marker again.
            gdi::BitBlt(saved, 0, 0, kMarkerSize, kMarkerSize, dc, left, top, gdi::SRCCOPY);
            const std::unique_ptr<gdi::Brush> fill = gdi::Brush::CreateSolid(kMarkerColour);
            gdi::Brush* previousBrush = dc.SelectBrush(fill.get());
            const gdi::Pen previousPen = dc.SelectPen(gdi::Pen{gdi::PS_SOLID, 1, gdi::RGB(0, 0, 0)});
            gdi::Ellipse(dc, wnd::RECT{left, top, left + kMarkerSize, top + kMarkerSize});
            dc.SelectPen(previousPen);
            // The old brush goes back before the block ends, because the fill brush is destroyed
            // there and must not still be selected.
            dc.SelectBrush(previousBrush);
        }
        wnd::ReleaseDrawContext(surface);
        mMarkerShown = true;
    }
    // True even when there was no surface to draw on: the place is valid and the caller still
    // shows the insertion cursor.
    return true;
}

void SubSelectTool::HideMarker() {
    // The saved pixels are good for one use only; after that the window may show something else.
    if (!mMarkerShown) return;
    mMarkerShown = false;
    wnd::HWND window = ViewInputWindow();
    const wnd::DrawContext context = window ? wnd::GetDrawContext(window) : wnd::DrawContext{};
    if (!context.IsValid() || mMarkerBackground.Empty()) return;
    {
        gdi::DC dc(context);
        const int half = kMarkerSize / 2;
        // Uses the same half size as the drawing, so both cover the same square.
        gdi::BitBlt(dc, mMarkerScreen.x - half, mMarkerScreen.y - half, kMarkerSize, kMarkerSize, mMarkerBackground, 0, 0,
                    gdi::SRCCOPY);
    }
    wnd::ReleaseDrawContext(context);
}

// Returns true only when a point was inserted, which ResolvePress needs to know for its recording.
bool SubSelectTool::ClickSelectPoints(const CPoint& p, bool shift, bool ctrl) {
    if (!gScene) return false;
    std::vector<PointHit> hits;
    bool edge = false;
    // With CTRL the edges are left out, so a click on an edge finds no hits and goes on to insert
    // a point there instead of selecting the edge.
    PickPoints(p, hits, nullptr, nullptr, &edge, !ctrl);
    if (hits.empty()) {
        // If no outline is hit either, this returns false and the selection stays as it was.
        if (ctrl) return InsertPointAt(p, true);
        if (!shift) gScene->DeselectAllPoints();
        return false;
    }
    if (!shift) gScene->DeselectAllPoints();
    if (hits.size() == 1 && !edge) {
        const PointHit& h = hits.front();
        // SHIFT toggles a single point; without it everything was just deselected and the point is
        // simply selected.
        h.object->SetPointSelected(h.index, shift ? !h.object->IsPointSelected(h.index) : true);
    } else if (edge && shift && hits.size() == 2) {
        // SHIFT on an edge flips each of its two points by itself, so an edge with one point
        // selected ends with the other one selected.
        for (const PointHit& h : hits) h.object->SetPointSelected(h.index, !h.object->IsPointSelected(h.index));
    } else {
        // Points lying over each other are all selected together, and SHIFT only adds them; there
        // is no stepping through them as with objects.
        for (const PointHit& h : hits) h.object->SetPointSelected(h.index, true);
    }
    return false;
}

void SubSelectTool::MarqueeSelectPoints(const wnd::RECT& rect, bool shift) {
    if (!gScene) return;
    std::vector<PointRef> inside;
    gScene->FindPointsInRect(rect, inside);
    if (shift) {
        // With SHIFT the marquee only adds; points already selected stay so.
        for (PointRef& p : inside) p.SetSelected(true);
    } else {
        gScene->SetSelectedPoints(inside);
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse and frame

bool SubSelectTool::OnMouseMove(const CPoint& p) {
    if (Tool::OnMouseMove(p)) return true;
    // Must come before a new marker is drawn, or the old ellipse would be saved as background.
    HideMarker();
    if (mCapturing) {
        TrackPress(p);
        return true;
    }
    const bool ctrl = KeyHeldAtMessage(wnd::VK_CONTROL);
    int selected = 0;
    int unselected = 0;
    // With SHIFT both counts stay 0, so the cursor shows either an insertion place or nothing.
    if (!KeyHeldAtMessage(wnd::VK_SHIFT)) {
        std::vector<PointHit> hits;
        PickPoints(p, hits, &selected, &unselected, nullptr, !ctrl);
        // Points of an object that keeps its outline are not offered.
        if (std::any_of(hits.begin(), hits.end(), [](const PointHit& h) { return !h.object->CanTransformPoints(); })) {
            selected = 0;
            unselected = 0;
        }
    }
    if (selected > 0) {
        SetCursorOverSelected();
    } else if (unselected > 0) {
        SetCursorOverObject();
    } else if (ctrl && InsertPointAt(p, false)) {
        ShowCursor(kCursorInsert);
    } else {
        SetCursorOverNothing();
    }
    return false;
}

void SubSelectTool::ResolvePress(const CPoint& p, bool moved, const wnd::RECT& marquee) {
    if (!gScene) return;
    std::vector<PointRef> previous;
    // The state to return to, read before the click or marquee changes it.
    gScene->GetSelectedPoints(previous);
    const bool shift = KeyHeldAtMessage(wnd::VK_SHIFT);
    bool inserted = false;
    if (moved) {
        MarqueeSelectPoints(marquee, shift);
    } else {
        inserted = ClickSelectPoints(p, shift, KeyHeldAtMessage(wnd::VK_CONTROL));
    }
    // The insertion recorded its own selection state: only what came after it is new.
    if (inserted) gScene->GetSelectedPoints(previous);
    gScene->SelectPoints(previous);
}

void SubSelectTool::Render(RenderContext& rc) {
    MarqueeTool::Render(rc);
    if (mMarkerShown) {
        // The new frame has painted over the marker, so it is only forgotten. Putting the saved
        // pixels back would leave a patch of the old frame; the next mouse move draws the marker
        // again if it still applies.
        mMarkerShown = false;
        SetCursorOverNothing();
    }
}
