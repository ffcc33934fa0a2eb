// The outline's drawing lives with the renderer: the scene model below knows nothing of devices.
#include <cstdint>

#include "app/AppSettings.h"
#include "app/Shape.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"

namespace {

// The same value as shaderid::kSprite2D in the shader table, although the markers go through
// DrawSprite3D.
constexpr int kPointShader = 14;
constexpr float kPointHalfSize = 4.0f;  // pixels: an 8 x 8 marker

// Keeps a reference to the shape, not a copy: the shape must outlive the flush, and changes made
// to it before then show in what is drawn.
class ShapeDrawItem : public RenderItem {
public:
    ShapeDrawItem(const Shape& shape, bool drawPoints, std::uint32_t colour, bool showLengths)
        : mShape(shape), mDrawPoints(drawPoints), mColour(colour), mShowLengths(showLengths) {}
    void Render(RenderContext& rc) override { mShape.DrawNow(rc, mDrawPoints, mColour, mShowLengths); }

private:
    const Shape& mShape;
    bool mDrawPoints;
    std::uint32_t mColour;
    bool mShowLengths;
};

}  // namespace

void Shape::DrawPoints(RenderContext& rc) const {
    Texture* plain = render::GetTexture("data\\ui\\CtrlPoint.tga");
    Texture* selected = render::GetTexture("data\\ui\\SelCtrlPoint.tga");
    for (int i = 0; i < GetPointCount(); ++i) {
        rc.DrawSprite3D(GetPoint(i), IsPointSelected(i) ? selected : plain, kPointHalfSize, kPointHalfSize,
                        kPointShader, 0xFFFFFFFFu);
    }
}

// The outline goes first and the markers after it. The lengths are given the local points with the
// placement, not the curve polyline the outline uses.
void Shape::DrawNow(RenderContext& rc, bool drawPoints, std::uint32_t colour, bool showLengths) const {
    DrawPolyline(rc, CurvePolyline(), colour);
    if (drawPoints) DrawPoints(rc);
    if (showLengths) rc.DrawEdgeLengths(LocalPoints(), Placement(), IsClosed(), false);
}

void Shape::Draw(RenderContext& rc, bool drawPoints, bool showLengths, std::uint32_t colour) const {
    // Decided now and stored in the item, so a setting or edit mode that changes before the flush
    // does not alter this draw.
    const bool lengths = showLengths && gSettings && gSettings->autoDim && SceneEditPointsMode();
    // During a flush the shape is drawn at once instead of being added to the list that is being
    // worked through.
    if (gFlushingDeferred) {
        DrawNow(rc, drawPoints, colour, lengths);
        return;
    }
    rc.AddDeferred(new ShapeDrawItem(*this, drawPoints, colour, lengths));
}
