/*
 * Records the old state when made, then sets the property forward or back on each target. The new
 * text arrives separately through SetNewText, so one command can serve a whole drag: Do may run
 * repeatedly while the recorded old text stays that of the start.
 */
#include "ui/props/PropChangeCmd.h"

#include "app/Object.h"
#include "app/Scene.h"
#include "app/SceneCommands.h"

PropChangeCmd::PropChangeCmd(const std::vector<Object*>& objects, int id)
    : Command(kStringPropertyChange), mId(id), mEditPoints(gScene && gScene->IsEditPoints()) {
    mTargets.reserve(objects.size());
    for (Object* o : objects) {
        if (!o) continue;
        Target t;
        t.object = ObjectHandle(o);
        o->GetProperty(id, t.oldText, &t.blob.values);
        mTargets.push_back(std::move(t));
    }
}

template <typename Apply>
void PropChangeCmd::InRecordedMode(Apply&& apply) {
    // The mode in force now is put back after the loop, so undoing does not switch the user's
    // mode.
    const bool was = gScene && gScene->IsEditPoints();
    if (gScene) gScene->SetEditPoints(mEditPoints);
    for (const Target& t : mTargets) {
        Control* c = t.object.Resolve();
        if (c && c->IsObject()) apply(*static_cast<Object*>(c), t);
    }
    if (gScene) gScene->SetEditPoints(was);
}

void PropChangeCmd::Do() {
    InRecordedMode([&](Object& o, const Target&) { o.SetProperty(mId, mNewText, nullptr); });
}

void PropChangeCmd::Undo() {
    InRecordedMode([&](Object& o, const Target& t) {
        o.SetProperty(mId, t.oldText, t.blob.Empty() ? nullptr : &t.blob.values);
    });
}
