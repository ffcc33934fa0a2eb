// Hanging a preview on the nearest wall or deck edge and placing it there.

#include "tools/WallObjectTools.h"

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Object.h"
#include "app/PropEntry.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "app/math/Scalar.h"
#include "render/View.h"
#include "structures/BuildingLight.h"
#include "structures/DeckStairs.h"
#include "structures/WallObject.h"
#include "tools/PlacementSupport.h"

namespace {

constexpr int kHostQueryMode = 2;

// The query's context must point to the int class key to look for, so it has to be set before the
// query is handed to HitTest. A null object is refused before its kind is asked for.
bool HostFilter(const HitQuery& query, Object* object) {
    return object && object->IsKindOf(*static_cast<const int*>(query.context));
}

}  // namespace

// The tool owns its preview until a click places it, and OnLButtonDown clears mPreview at that
// moment, so what is deleted here is an object that was not placed. While the application is
// terminating the preview is left alone.
AddWallObjectTool::~AddWallObjectTool() {
    if (mPreview && gApp && !gApp->IsTerminating()) gApp->DeleteNow(mPreview);
}

// An existing preview is kept, so repeated calls do not pile up objects. If no Object comes back,
// mPreview stays null and the next UpdatePreview tries again.
void AddWallObjectTool::CreatePreview() {
    if (mPreview || !gApp) return;
    mPreview = dynamic_cast<Object*>(gApp->CreateObject(Info().objectKey));
    if (mPreview) mPreview->BeginEdit(placement::kPreviewEdit);
}

// After a click has given the preview away, the next mouse event comes through here and makes a
// new one, which is how several objects can be placed in a row.
void AddWallObjectTool::UpdatePreview() {
    if (!mPreview) CreatePreview();
    if (mPreview) PlacePreview();
}

// HasHost alone is not enough: it can still be true from an earlier move, and mOverTarget tells
// whether the latest pick found a point.
bool AddWallObjectTool::IsAttached() const { return mPreview && mOverTarget && HasHost(); }

// A false return leaves `out` untouched, so callers must test the result before they use the
// point.
bool AddWallObjectTool::PickNearHost(int hostKey, Vec3& out) {
    if (!gView || !gScene) return false;
    Vec3 nearPoint;
    Vec3 farPoint;
    gView->GetPickRay(LastMousePoint(), nearPoint, farPoint);
    HitQuery query(nearPoint, farPoint, kHitEverything, &HostFilter, nullptr, nullptr, kHostQueryMode);
    // This is the address of the by-value parameter, which stays valid because the query is used
    // and dropped within this call.
    query.context = &hostKey;
    gScene->HitTest(query);
    if (!query.HasHit()) return false;
    // The raw hit is stored first, so with grid snap off, or with no settings, `out` is the exact
    // point under the mouse.
    out = query.hitPoint;
    if (gSettings && gSettings->gridSnap) SnapToGrid(out, query.hitPoint, gSettings->gridSize);
    return true;
}

// The base class goes first; when it answers true the event is used up and the preview stays where
// it was.
bool AddWallObjectTool::OnMouseMove(const CPoint& p) {
    if (CreateTool::OnMouseMove(p)) return true;
    UpdatePreview();
    RequestRedraw();
    return true;
}

// The preview is placed again before the test, so the click acts on the last mouse point and the
// present defaults, not on the state left by an earlier move. A click with no host under it adds
// nothing but still counts as handled.
bool AddWallObjectTool::OnLButtonDown(const CPoint& p) {
    if (CreateTool::OnLButtonDown(p)) return true;
    UpdatePreview();
    if (IsAttached()) {
        Object* made = mPreview;
        // The tool lets go of the object before finishing it: from here on the destructor cannot
        // delete it, and IsAttached is false if anything asks during the calls below.
        mPreview = nullptr;
        mOverTarget = false;
        // Closes the edit that CreatePreview began, before the object is handed on as a finished
        // one.
        made->EndEdit();
        FinishCreate(made, GetCommandId());
    }
    return true;
}

void AddWallObjectTool::Render(RenderContext& rc) {
    if (IsAttached()) mPreview->Render(rc);
}

// Place must come before Attach: the wall classes are given an empty position by Place, and Attach
// then hangs them near the picked point. Running Place at each call also lets changed defaults
// show on a preview that already exists.
template <class Hanging>
void WallObjectToolOf<Hanging>::PlacePreview() {
    if (!mPreview) return;
    Hanging::Place(*mPreview, placement::OrEmpty(DefaultsList()));
    Vec3 at;
    // Over the sky the preview keeps the wall it last hung on, but that is not where the
    // mouse is: it is neither shown nor placed until the mouse finds the ground again.
    mOverTarget = PickNearHost(Hanging::kHostKey, at);
    if (mOverTarget) Hanging::Attach(*mPreview, at);
}

// What counts as a host is left to the hanging: a wall object answers with HasHost, deck stairs
// with HasDeck.
template <class Hanging>
bool WallObjectToolOf<Hanging>::HasHost() const {
    return mPreview && Hanging::Attached(*mPreview);
}

// ---------------------------------------------------------------------------------------------
// Each class's hanging

namespace {

// Entry 4 of the defaults is a string and entry 5 a number, with "" and 0 as fallbacks. The
// position is left empty because AttachWallObject follows with the real point. An object of
// another class is left unchanged.
void PlaceWallObject(Object& preview, const PropList& d) {
    if (auto* w = dynamic_cast<WallObject*>(&preview)) w->PlaceOnWall(d.GetString(4, ""), Vec3(), d.GetFloat(5, 0.0f));
}
void AttachWallObject(Object& preview, const Vec3& point) {
    if (auto* w = dynamic_cast<WallObject*>(&preview)) w->AttachToNearestWall(point);
}
bool WallObjectAttached(const Object& preview) {
    const auto* w = dynamic_cast<const WallObject*>(&preview);
    return w && w->HasHost();
}

}  // namespace

void DoorHanging::Place(Object& preview, const PropList& d) { PlaceWallObject(preview, d); }
void DoorHanging::Attach(Object& preview, const Vec3& point) { AttachWallObject(preview, point); }
bool DoorHanging::Attached(const Object& preview) { return WallObjectAttached(preview); }

void WindowHanging::Place(Object& preview, const PropList& d) { PlaceWallObject(preview, d); }
void WindowHanging::Attach(Object& preview, const Vec3& point) { AttachWallObject(preview, point); }
bool WindowHanging::Attached(const Object& preview) { return WallObjectAttached(preview); }

// Reads entries 4 and 5 as doors and windows do, but needs its own call because a light also takes
// a colour, from entry 7.
void BuildingLightHanging::Place(Object& preview, const PropList& d) {
    if (auto* l = dynamic_cast<BuildingLight*>(&preview)) {
        l->PlaceWithColor(d.GetString(4, ""), Vec3(), d.GetFloat(5, 0.0f), placement::ColourEntry(d, 7));
    }
}
void BuildingLightHanging::Attach(Object& preview, const Vec3& point) { AttachWallObject(preview, point); }
bool BuildingLightHanging::Attached(const Object& preview) { return WallObjectAttached(preview); }

// Stairs take entries 4 to 10, of which 7, 9 and 10 are flags; the fallbacks are 0 and false. No
// position is passed, since Attach finds the deck edge.
void DeckStairsHanging::Place(Object& preview, const PropList& d) {
    if (auto* s = dynamic_cast<DeckStairs*>(&preview)) {
        s->SetParams(d.GetFloat(4, 0.0f), d.GetFloat(5, 0.0f), d.GetFloat(6, 0.0f), d.GetBool(7, false), d.GetFloat(8, 0.0f),
                     d.GetBool(9, false), d.GetBool(10, false));
    }
}
void DeckStairsHanging::Attach(Object& preview, const Vec3& point) {
    if (auto* s = dynamic_cast<DeckStairs*>(&preview)) s->AttachToNearestDeck(point);
}
bool DeckStairsHanging::Attached(const Object& preview) {
    const auto* s = dynamic_cast<const DeckStairs*>(&preview);
    return s && s->HasDeck();
}

// The template bodies are in this .cpp and the header declares these instantiations extern, so a
// further hanging needs a line here as well, or its tool will not link.
template class WallObjectToolOf<DoorHanging>;
template class WallObjectToolOf<WindowHanging>;
template class WallObjectToolOf<BuildingLightHanging>;
template class WallObjectToolOf<DeckStairsHanging>;
