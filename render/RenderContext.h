#pragma once

// The render context: everything that draws during a frame draws through one. The frame code
// builds it on its stack from the current camera and projection, hands it to the scene, the
// effects, the wildlife and the current tool, and drops it at the end of the frame; nothing
// keeps a pointer to it afterwards. It keeps the world, view and projection matrices and their
// products in step with the device, owns the world-matrix stack of hierarchical drawing, offers
// the drawing primitives (meshes, sprites, billboards, lines, boxes, screen rectangles, text
// and labels) and queues transparent work as deferred items, drawn farthest first at the end
// of the scene pass.
//
// Single-threaded: the deferred list and its flag are plain globals.

#include <cstdint>
#include <string>
#include <vector>

#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"
#include "app/math/Vec2.h"
#include "app/math/Vec4.h"
#include "platform/window/WinTypes.h"
#include "render/Camera.h"

namespace gpu {
class VertexBuffer;
class IndexBuffer;
}  // namespace gpu
class Material;
class Texture;
class RenderContext;

// The device's vertex records for user-pointer draws.
struct LineVertex {  // 16 bytes
    Vec3 position;
    std::uint32_t colour = 0;  // 0xAARRGGBB
};
struct FanVertex3D {  // 24 bytes
    Vec3 position;
    std::uint32_t colour = 0;
    float u = 0.0f;
    float v = 0.0f;
};
struct FanVertex2D {  // 28 bytes, pre-transformed: pixels, depth, 1 / w
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    std::uint32_t colour = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(LineVertex) == 16 && sizeof(FanVertex3D) == 24 && sizeof(FanVertex2D) == 28);

// One deferred draw. Made with new; the deferred list owns it from AddDeferred until it has
// been drawn, and then deletes it.
class RenderItem {
public:
    virtual ~RenderItem() = default;
    virtual void Render(RenderContext& rc) = 0;

    // Sort key: larger is farther; items are drawn from the largest down.
    float distance = 0.0f;
};

// The deferred list: items in insertion order, and 1 while a flush runs.
extern std::vector<RenderItem*> gDeferredItems;
extern std::uint8_t gFlushingDeferred;
// Deletes every queued item without drawing it (a frame abandoned half way, tests).
void DiscardDeferredItems();

// Text for the context: the device's font at a pixel position, and the label textures of the
// text renderer (font 0). The program installs its text side at start-up; without one, texts
// and labels draw nothing.
class TextDrawing {
public:
    virtual ~TextDrawing() = default;
    // False when the font failed to draw (a device error).
    virtual bool DrawText(RenderContext& rc, int x, int y, const std::string& text, std::uint32_t colour) = 0;
    // The texture holding the text and its size in pixels; null when it could not be made.
    virtual Texture* RenderLabel(const std::string& text, int& width, int& height) = 0;
};
void SetTextDrawing(TextDrawing* text);  // null: none
TextDrawing* GetTextDrawing();

// Clip code of a homogeneous point: 1 x < -w, 2 x > w, 8 y < -w, 4 y > w, 16 z < 0, 32 z > w.
// ORed into `orCodes` and ANDed into `andCodes`; the point's own code is the answer.
int ClipCodes(float x, float y, float z, float w, int& orCodes, int& andCodes);
inline int ClipCodes(const Vec4& p, int& orCodes, int& andCodes) { return ClipCodes(p.x, p.y, p.z, p.w, orCodes, andCodes); }

// A textured screen rectangle: `source` in texels of the texture, `dest` in pixels.
void DrawImage2D(Texture* texture, const wnd::RECT& source, const wnd::RECT& dest, int shaderId, std::uint32_t colour);

class RenderContext : public Camera {
public:
    RenderContext(const Camera& camera, const Matrix& projection);
    ~RenderContext() override;
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Device default states, transforms, eye, light and environment map.
    void UpdateTransforms();
    void SetWorld(const Matrix& world);
    // With `replace` m becomes the new top; otherwise new top = m x old top (m acts in the
    // parent's frame). Every push is paired with a PopMatrix in the same drawing call.
    void PushMatrix(const Matrix& m, bool replace);
    void PopMatrix();

    // False only when all eight corners of the box (in the current world space) lie outside
    // one and the same clip plane.
    bool IsVisible(const BoundingBox& box) const;

    // The draw-hook protocol of meshes: streams, material textures and shader, the material's
    // draw hook, then the indexed draw.
    void DrawMesh(Material& material, gpu::VertexBuffer* vertices, gpu::IndexBuffer* indices, int vertexCount,
                  int triangleCount, gpu::VertexBuffer* lightmapUVs, gpu::VertexBuffer* colours);
    void DrawMeshStrip(Material& material, gpu::VertexBuffer* vertices, gpu::IndexBuffer* indices, int vertexCount,
                       int triangleCount, gpu::VertexBuffer* lightmapUVs, gpu::VertexBuffer* colours);

    // A screen-aligned sprite at a 3-D point; half sizes in pixels.
    void DrawSprite3D(const Vec3& centre, Texture* texture, float halfWidth, float halfHeight, int shaderId,
                      std::uint32_t colour);
    // A camera-facing square in world space, turned by `angle` about the view axis. The caller
    // selects the shader.
    void DrawBillboard(const Vec3& centre, Texture* texture, float halfSize, float angle, float alpha);

    // Lines, all with the line shader.
    void DrawLineList(const LineVertex* records, int count);
    void DrawLineStrip(const Vec3* points, int count, std::uint32_t colour);
    void DrawLineStrip(const std::vector<Vec3>& points, std::uint32_t colour) {
        DrawLineStrip(points.data(), static_cast<int>(points.size()), colour);
    }
    void DrawBox(const BoundingBox& box, std::uint32_t colour);
    // The edges of a screen rectangle that do not lie on the screen border.
    void DrawRect2D(const wnd::RECT& rect, std::uint32_t colour);
    void DrawDimensionLine(const Vec3& from, const Vec3& to, float factor, std::uint32_t colour);
    void DrawArrowOutline(const Vec3& from, const Vec3& to, float scale, std::uint32_t colour, bool dropToGround);

    // Text at a pixel position; nothing while the device renders to a bitmap.
    void DrawText(int x, int y, const std::string& text, std::uint32_t colour);
    // A label between two screen points, never upside down; `flag` has no effect.
    void DrawLabel2D(const std::string& text, const Vec2& a, const Vec2& b, bool flag, std::uint32_t colour);
    // The length of every edge of the outline, as labels on the outer side.
    void DrawEdgeLengths(const std::vector<Vec3>& points, const Matrix& matrix, bool closed, bool flatten);

    // Queues the item (the list owns it) and answers its index; while a flush runs the item is
    // drawn and deleted at once and the answer is -1.
    int AddDeferred(RenderItem* item);
    // Draws the queued items farthest first, deleting each after its Render; items queued
    // meanwhile are drawn in further rounds. Nothing when a flush already runs.
    void FlushDeferred();

    const Matrix& GetWorld() const { return mWorld; }
    const Matrix& GetView() const { return mViewUsed; }
    const Matrix& GetWorldView() const { return mWorldView; }
    const Matrix& GetWorldViewProjection() const { return mWorldViewProjection; }
    const Matrix& GetProjection() const { return mProjection; }
    const Vec3& GetEyePos() const { return mEyePos; }
    // Scratch bone matrices of the skinned node being drawn: the model fills it, mesh skinning
    // reads it.
    std::vector<Matrix>& BonePalette() { return mBonePalette; }
    const std::vector<Matrix>& BonePalette() const { return mBonePalette; }

    // The point through the current world-view-projection in screen pixels of the device
    // viewport, with the clip code of ScreenProjection (1 left, 2 right, 4 above, 8 below, 16
    // behind the eye, 32 beyond the far plane).
    int ProjectToScreen(const Vec3& point, float& x, float& y) const;
    // A screen point back into the world through `inverse` (an inverse view-projection).
    Vec3 ScreenToWorld(float x, float y, const Matrix& inverse) const;

private:
    void DrawMeshCommon(Material& material, gpu::VertexBuffer* vertices, gpu::IndexBuffer* indices,
                        gpu::VertexBuffer* lightmapUVs, gpu::VertexBuffer* colours);

    Matrix mWorld;
    Matrix mViewUsed;
    Matrix mWorldView;
    Matrix mWorldViewProjection;
    Matrix mProjection;
    std::vector<Matrix> mWorldStack;
    std::vector<Matrix> mBonePalette;
    Vec3 mEyePos;
};

// Pops the world stack on every exit path of code that pushed.
class WorldMatrixGuard {
public:
    WorldMatrixGuard(RenderContext& rc, const Matrix& m, bool replace) : mRc(rc) { rc.PushMatrix(m, replace); }
    ~WorldMatrixGuard() { mRc.PopMatrix(); }
    WorldMatrixGuard(const WorldMatrixGuard&) = delete;
    WorldMatrixGuard& operator=(const WorldMatrixGuard&) = delete;

private:
    RenderContext& mRc;
};
