#include "structures/EdgeAttachment.h"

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
    Control* created = persist.MapHandle(stored);
    if (created) {
        host.Set(created);
    } else {
        host.Clear();
    }
}
