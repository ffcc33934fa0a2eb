// The edging: the retaining wall's object under other ranges, material and rows.

#include "structures/Edging.h"

#include "app/ClassDefaults.h"
#include "platform/res/Resources.h"

namespace {

// Builds each edging on top of the retaining wall: construction, the tool and loading all run the
// wall's step first and then set the edging's own channel ranges. One row style feeds both the
// class default table and the edit panel, so the two show the same kind of rows. InitClass fills
// the static table from which the constructor takes its texture.
enum : int {
    kStrEdging = 1607,
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrMaterial = 1773,
};

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrEdging)); }

}  // namespace

Edging::Edging(int index, std::uint32_t magic) : RetWall(index, magic) {
    SetTexture(TableValue(PropertyTable(), kPropIdTexture, kDefaultTexture));
    SetChannelRanges(kMinWidth, kMaxWidth, kMinHeight, kMaxHeight);
}

Edging::RowStyle Edging::EdgingRowStyle() {
    RowStyle style;
    style.level = false;
    style.capTexture = false;
    style.textureLabel = kStrMaterial;
    style.minWidth = kMinWidth;
    style.maxWidth = kMaxWidth;
    style.minHeight = kMinHeight;
    style.maxHeight = kMaxHeight;
    return style;
}

void Edging::InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& sharpness, bool closed,
                          const std::vector<float>& widths, const std::vector<float>& heights) {
    RetWall::InitFromTool(points, sharpness, closed, widths, heights, true, false, false);
    // Set after the wall's own step, so that the edging's limits are the last ones applied.
    SetChannelRanges(kMinWidth, kMaxWidth, kMinHeight, kMaxHeight);
}

void Edging::Load(Persist& persist) {
    RetWall::Load(persist);
    SetChannelRanges(kMinWidth, kMaxWidth, kMinHeight, kMaxHeight);
}

PropList& Edging::PropertyTable() {
    static PropList table;
    return table;
}

void Edging::InitClass() {
    PropList& t = PropertyTable();
    // The table is static and filled once; a second pass would add every row again.
    if (t.Empty()) {
        // The wall's rows after its title, less the level and cap rows, with the edging's
        // material, width and height in their places.
        const PropList& wall = RetWall::BuildPropertyTable();
        PropList rows;
        AppendRows(rows, EdgingRowStyle(), kDefaultTexture, {}, -1, 0, kDefaultWidth, kDefaultHeight, 0.0f);
        t.PushBack(PropEntry(kPropIdEdgingTitle, TitleText(kStrAdd), kPropTitle));
        // Row 0 is the wall's title, already replaced by the edging's.
        for (int i = 1; i < wall.Size(); ++i) {
            const int id = wall[i].id;
            if (id == kPropIdLevel || id == kPropIdCapTexture) continue;
            const PropEntry* own = rows.FindEntry(id);
            // Three ids take the edging's row; the others, and any id not found in rows, keep the
            // wall's.
            t.PushBack(own && (id == kPropIdTexture || id == kPropIdWidth || id == kPropIdHeight) ? *own : wall[i]);
        }
    }
    ClassDefaults::Register(sClassKey, t);
}

void Edging::GetProps(PropList& list) {
    // A list that already holds rows gets no second title.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdEdgingTitle, TitleText(kStrEdit), kPropTitle));
    AppendCurrentRows(list, EdgingRowStyle());
}
