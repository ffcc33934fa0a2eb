// The render context. Sections: deferred list and helpers - transforms - meshes - sprites and
// images - lines - text and labels - deferred items.

#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Control.h"
#include "app/Scene.h"
#include "app/math/Polygon.h"
#include "app/math/Scalar.h"
#include "app/math/Spline.h"
#include "app/math/Units.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"

// Owns its items from AddDeferred() until FlushDeferred() or DiscardDeferredItems() deletes them.
std::vector<RenderItem*> gDeferredItems;
// Non-zero while FlushDeferred() runs; AddDeferred() then draws at once instead of queueing.
std::uint8_t gFlushingDeferred = 0;

namespace {

// Not owned. While null, text and labels are silently skipped.
TextDrawing* gTextDrawing = nullptr;

// All six clip bits together, the starting value for an AND over several points.
constexpr int kAllClipBits = 0x3F;
constexpr int kStripBatch = 100;

// The clip code of ScreenProjection for a homogeneous point (z tested against 1e-6, so that a
// point on the eye plane counts as behind it).
int ScreenClipCode(const Vec4& p) {
    // Bits: 1 left, 2 right, 4 above, 8 below, 16 near, 32 far. Testing against w before the
    // divide keeps points behind the eye classifiable. For x = 3 and w = 2 the code gets bit 2.
    int code = 0;
    if (p.x < -p.w) code |= 1;
    if (p.x > p.w) code |= 2;
    if (p.y < -p.w) code |= 8;
    if (p.y > p.w) code |= 4;
    if (p.z < kMathEpsilon) code |= 16;
    if (p.z > p.w) code |= 32;
    return code;
}

float ViewportWidth() { return gDevice ? static_cast<float>(gDevice->GetViewport().width) : 0.0f; }
float ViewportHeight() { return gDevice ? static_cast<float>(gDevice->GetViewport().height) : 0.0f; }

// Maps clip space to pixels with y pointing down. In an 800 x 600 viewport, p = (1, 1, 1, 2) gives
// x = 1.5 * 400 = 600 and y = 0.5 * 300 = 150. A point behind the eye still gets coordinates,
// mirrored ones, so callers must look at the code before using x and y.
int ProjectThrough(const Matrix& m, const Vec3& point, float& x, float& y) {
    const Vec4 p = TransformHomogeneous(point, m);
    const int code = ScreenClipCode(p);
    x = y = 0.0f;
    // With w near zero there is no finite position; x and y stay 0 and the code is still returned.
    if (std::fabs(p.w) > kMathEpsilon) {
        x = (p.x / p.w + 1.0f) * ViewportWidth() * 0.5f;
        y = (1.0f - p.y / p.w) * ViewportHeight() * 0.5f;
    }
    return code;
}

// Sort key that orders every float, NaN included (as the farthest), so the sort stays valid
// whatever an item reports.
float SortKey(const RenderItem* item) {
    return std::isnan(item->distance) ? std::numeric_limits<float>::infinity() : item->distance;
}

}  // namespace

void DiscardDeferredItems() {
    for (RenderItem* item : gDeferredItems) delete item;
    gDeferredItems.clear();
}

void SetTextDrawing(TextDrawing* text) { gTextDrawing = text; }
TextDrawing* GetTextDrawing() { return gTextDrawing; }

// Folds one point into running totals, so the caller starts orCodes at 0 and andCodes at all bits.
// Afterwards a non-zero andCodes means that all points lie outside one common plane, and a zero
// orCodes that all are inside.
int ClipCodes(float x, float y, float z, float w, int& orCodes, int& andCodes) {
    int code = 0;
    if (x < -w) code |= 1;
    if (x > w) code |= 2;
    if (y < -w) code |= 8;
    if (y > w) code |= 4;
    if (z < 0.0f) code |= 16;
    if (z > w) code |= 32;
    orCodes |= code;
    andCodes &= code;
    return code;
}

// ---------------------------------------------------------------------------------------------
// Transforms

RenderContext::RenderContext(const Camera& camera, const Matrix& projection) : Camera(camera), mProjection(projection) {
    // The view and the bottom stack entry must be in place before UpdateTransforms(), which
    // multiplies by the view, and before PushMatrix(), which reads the top of the stack.
    mViewUsed = mView;
    mWorldStack.push_back(Matrix());
    UpdateTransforms();
}

RenderContext::~RenderContext() = default;

// Recomputes the combined matrices and the eye, then hands them to the device with the lighting
// and environment map. Without a device the matrices are still computed, so visibility tests keep
// working. Vectors are rows, so the product reads left to right: world, view, projection.
void RenderContext::UpdateTransforms() {
    Device* device = gDevice;
    if (device) device->SetDefaultStates();
    mWorldView = mWorld * mViewUsed;
    mWorldViewProjection = mWorldView * mProjection;
    if (device) device->SetTransforms(mWorld, mViewUsed, mProjection, mWorldView, mWorldViewProjection);
    // The eye is the origin of view space, carried back to the world.
    mEyePos = Vec3().Transform(mInverseView);
    if (!device) return;
    device->SetEyePos(mEyePos);

    const TimeOfDayPreset& preset =
        gSettings ? gSettings->CurrentPreset() : AppSettings::DefaultPreset(GetDeviceHost().TimeOfDayPreset());
    // The light direction is given in view space. Outside the walkthrough it is fixed along the
    // view axis and so turns with the camera; in the walkthrough the sun's world direction is
    // converted with the view matrix.
    Vec3 light(0.0f, 0.0f, 1.0f);
    if (gScene && gScene->IsRealtime()) {
        light = TransformNormal(preset.sunDirection, mViewUsed);
        light.Normalize();
    }
    device->SetLightDir(light);
    device->SetLightAmbient(preset.ambientColor.x, preset.ambientColor.y, preset.ambientColor.z);
    device->SetLightDiffuse(preset.sunColor.x, preset.sunColor.y, preset.sunColor.z);

    if (!gSettings) return;
    if (auto* cube = static_cast<CubeTexture*>(gSettings->EnvironmentCubeTexture())) {
        cube->Use();
        // The cube map is used only when it came from a file; otherwise the flat environment
        // texture below is set.
        if (cube->IsLoadedFromFile()) {
            device->SetEnvCubeMap(cube);
            return;
        }
    }
    device->SetEnvMap(static_cast<Texture*>(gSettings->EnvironmentTexture()));
}

// Changes the world matrix but not the stack: the next PushMatrix() builds on the stack top, not
// on this matrix, and the next PopMatrix() overwrites it.
void RenderContext::SetWorld(const Matrix& world) {
    mWorld = world;
    mWorldView = mWorld * mViewUsed;
    mWorldViewProjection = mWorldView * mProjection;
    if (gDevice) gDevice->SetTransforms(mWorld, mViewUsed, mProjection, mWorldView, mWorldViewProjection);
}

void RenderContext::PushMatrix(const Matrix& m, bool replace) {
    // The new matrix applies first and the parent after it, so m is relative to the enclosing
    // object. With replace the parent is ignored, yet an entry is still pushed, so each push pairs
    // with one pop.
    const Matrix top = replace ? m : m * mWorldStack.back();
    mWorldStack.push_back(top);
    SetWorld(top);
}

void RenderContext::PopMatrix() {
    // The bottom entry stays: an unpaired pop leaves the world at the identity it started with.
    if (mWorldStack.size() > 1) mWorldStack.pop_back();
    SetWorld(mWorldStack.back());
}

// The box is in the space of the current world matrix. It is rejected only when all eight corners
// lie outside the same plane, so a box passing diagonally beyond a screen corner can still count
// as visible, but one that shows is never rejected.
bool RenderContext::IsVisible(const BoundingBox& box) const {
    int orCodes = 0;
    int andCodes = kAllClipBits;
    // The bits of i pick the corner: i = 5 takes max x, min y and max z. Once andCodes is 0 no
    // later corner can change the answer, so the loop stops.
    for (int i = 0; i < 8 && andCodes != 0; ++i) {
        const Vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z);
        ClipCodes(TransformHomogeneous(corner, mWorldViewProjection), orCodes, andCodes);
    }
    return andCodes == 0;
}

int RenderContext::ProjectToScreen(const Vec3& point, float& x, float& y) const {
    return ProjectThrough(mWorldViewProjection, point, x, y);
}

// The reverse of ProjectThrough() for a point just in front of the far plane. `inverse` must
// invert the matrix that led to clip space; the result is in the space that matrix started from.
// At 800 x 600, pixel (600, 150) gives px = 5 and py = 5, which over w = 10 is (0.5, 0.5).
Vec3 RenderContext::ScreenToWorld(float x, float y, const Matrix& inverse) const {
    const float halfW = ViewportWidth() * 0.5f;
    const float halfH = ViewportHeight() * 0.5f;
    // No device or an empty viewport yields the origin instead of a division by zero.
    if (halfW <= 0.0f || halfH <= 0.0f) return {};
    // Normalised device coordinates scaled by 10, at depth 9.99 with w = 10.
    const float px = (x - halfW) * 10.0f / halfW;
    const float py = (halfH - y) * 10.0f / halfH;
    const float pz = 9.99f;
    const float pw = 10.0f;
    const auto& m = inverse.m;
    const float rx = px * m[0][0] + py * m[1][0] + pz * m[2][0] + pw * m[3][0];
    const float ry = px * m[0][1] + py * m[1][1] + pz * m[2][1] + pw * m[3][1];
    const float rz = px * m[0][2] + py * m[1][2] + pz * m[2][2] + pw * m[3][2];
    const float rw = px * m[0][3] + py * m[1][3] + pz * m[2][3] + pw * m[3][3];
    // Too small to divide by; the undivided values are returned.
    if (std::fabs(rw) < kMathEpsilon) return {rx, ry, rz};
    return {rx / rw, ry / rw, rz / rw};
}

// ---------------------------------------------------------------------------------------------
// Meshes

void RenderContext::DrawMeshCommon(Material& material, gpu::VertexBuffer* vertices, gpu::IndexBuffer* indices,
                                   gpu::VertexBuffer* lightmapUVs, gpu::VertexBuffer* colours) {
    // Dereferenced without a test, so callers must have checked gDevice.
    Device& device = *gDevice;
    device.SetVertexStream(vertices);
    if (colours) device.SetColourStream(colours);
    if (lightmapUVs) device.SetLightmapUVStream(lightmapUVs);
    device.SetIndices(indices);
    device.SetMaterial(material.GetDiffuseTexture(), material.GetColour(), material.IsSolidColour());
    device.SetTexture1(material.ResolveTexture(1));
    device.SetTexture2(material.ResolveTexture(2));
    device.SetTexture3(material.ResolveTexture(3));
    device.SetShader(material.GetShader());
    // The hook runs with every state set and before the draw, so it may change any of them
    // (water features set their surface parameters this way).
    if (!material.GetDrawHook().IsEmpty()) {
        // A hook that is set can still resolve to null; the mesh is then drawn with the material's
        // own states.
        if (Control* hook = material.GetDrawHook().Resolve()) hook->OnDrawMaterial(*this, material);
    }
}

void RenderContext::DrawMesh(Material& material, gpu::VertexBuffer* vertices, gpu::IndexBuffer* indices, int vertexCount,
                             int triangleCount, gpu::VertexBuffer* lightmapUVs, gpu::VertexBuffer* colours) {
    if (!gDevice) return;
    DrawMeshCommon(material, vertices, indices, lightmapUVs, colours);
    gDevice->DrawIndexedList(vertexCount, triangleCount);
}

void RenderContext::DrawMeshStrip(Material& material, gpu::VertexBuffer* vertices, gpu::IndexBuffer* indices,
                                  int vertexCount, int triangleCount, gpu::VertexBuffer* lightmapUVs,
                                  gpu::VertexBuffer* colours) {
    if (!gDevice) return;
    DrawMeshCommon(material, vertices, indices, lightmapUVs, colours);
    // In a strip each triangle after the first adds one index, so this index buffer must be laid
    // out differently from the one DrawMesh() takes.
    gDevice->DrawIndexedStrip(vertexCount, triangleCount);
}

// ---------------------------------------------------------------------------------------------
// Sprites and images

void RenderContext::DrawSprite3D(const Vec3& centre, Texture* texture, float halfWidth, float halfHeight, int shaderId,
                                 std::uint32_t colour) {
    // The half sizes are pixels added after projection, so the sprite keeps its screen size at any
    // distance.
    if (!gDevice) return;
    float x = 0.0f, y = 0.0f;
    const int code = ProjectToScreen(centre, x, y);
    // Bits 16 and 32: nothing is drawn for a centre in front of the near plane or beyond the far
    // one.
    if (code & 0x30) return;
    if (code != 0) {
        // Off screen on some side: drawn when the square still reaches onto the screen across
        // one of the sides it violates (horizontal sides by the half width, vertical ones by the
        // half height).
        const bool reaches = ((code & 1) && x + halfWidth > 0.0f) || ((code & 2) && x - halfWidth < ViewportWidth()) ||
                             ((code & 4) && y + halfHeight > 0.0f) || ((code & 8) && y - halfHeight < ViewportHeight());
        // With a half width of 8, a centre at x = -5 is kept because its right edge is at 3, while
        // one at x = -9 ends at -1 and is dropped.
        if (!reaches) return;
    }
    const FanVertex2D quad[4] = {
        {x - halfWidth, y - halfHeight, 1.0f, 1.0f, colour, 0.0f, 0.0f},
        {x + halfWidth, y - halfHeight, 1.0f, 1.0f, colour, 1.0f, 0.0f},
        {x + halfWidth, y + halfHeight, 1.0f, 1.0f, colour, 1.0f, 1.0f},
        {x - halfWidth, y + halfHeight, 1.0f, 1.0f, colour, 0.0f, 1.0f},
    };
    gDevice->SetTexture0(texture);
    gDevice->SetShader(shaderId);
    gDevice->DrawFan2D(quad, 4);
}

// Sets the texture but no shader: the caller chooses the shader, opens the pass and sets an
// identity world matrix, as the corners come out in world space.
void RenderContext::DrawBillboard(const Vec3& centre, Texture* texture, float halfSize, float angle, float alpha) {
    if (!gDevice) return;
    // The square is built in view space, where x and y run along the screen, and then taken back
    // to the world. That makes it face the camera without computing any axes.
    const Vec3 c = centre.Transform(mView);
    const float s = halfSize;
    const float offsets[4][2] = {{-s, -s}, {-s, s}, {s, s}, {s, -s}};
    const float uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    const std::uint32_t colour = ColorValue(1.0f, 1.0f, 1.0f, alpha).ToArgb();
    FanVertex3D quad[4];
    for (int i = 0; i < 4; ++i) {
        float ox = offsets[i][0], oy = offsets[i][1];
        if (angle != 0.0f) {
            // The new x goes into a temporary because the next line still needs the old one. A
            // quarter turn takes (-s, -s) to (s, -s).
            const float rx = ox * cosA - oy * sinA;
            oy = ox * sinA + oy * cosA;
            ox = rx;
        }
        quad[i] = {Vec3(c.x + ox, c.y + oy, c.z).Transform(mInverseView), colour, uvs[i][0], uvs[i][1]};
    }
    gDevice->SetTexture0(texture);
    gDevice->DrawFan3D(quad, 4);
}

void DrawImage2D(Texture* texture, const wnd::RECT& source, const wnd::RECT& dest, int shaderId, std::uint32_t colour) {
    if (!gDevice || !texture) return;
    texture->Use();
    // A size of 0 is replaced by 1 to avoid dividing by zero.
    const float tw = texture->Width() > 0 ? static_cast<float>(texture->Width()) : 1.0f;
    const float th = texture->Height() > 0 ? static_cast<float>(texture->Height()) : 1.0f;
    // The source rectangle is in texels: 32 to 64 of a 128-texel width becomes u 0.25 to 0.5.
    const float u0 = static_cast<float>(source.left) / tw, u1 = static_cast<float>(source.right) / tw;
    const float v0 = static_cast<float>(source.top) / th, v1 = static_cast<float>(source.bottom) / th;
    // Half a pixel up and left, so that texels line up with pixels when pixel centres lie on whole
    // coordinates; a left edge of 10 becomes 9.5.
    const float l = static_cast<float>(dest.left) - 0.5f, r = static_cast<float>(dest.right) - 0.5f;
    const float t = static_cast<float>(dest.top) - 0.5f, b = static_cast<float>(dest.bottom) - 0.5f;
    const FanVertex2D quad[4] = {
        {l, t, 0.0f, 1.0f, colour, u0, v0},
        {r, t, 0.0f, 1.0f, colour, u1, v0},
        {r, b, 0.0f, 1.0f, colour, u1, v1},
        {l, b, 0.0f, 1.0f, colour, u0, v1},
    };
    gDevice->SetTexture0(texture);
    gDevice->SetShader(shaderId);
    gDevice->DrawFan2D(quad, 4);
}

// ---------------------------------------------------------------------------------------------
// Lines

void RenderContext::DrawLineList(const LineVertex* records, int count) {
    if (!gDevice || !records || count < 2) return;
    gDevice->SetShader(shaderid::kLine2D);
    gDevice->DrawLineListUP(records, count);
}

void RenderContext::DrawLineStrip(const Vec3* points, int count, std::uint32_t colour) {
    if (!gDevice || !points || count < 2) return;
    gDevice->SetShader(shaderid::kLine2D);
    LineVertex batch[kStripBatch];
    int start = 0;
    // Since start is below count - 1, a batch has at least two points and the loop advances. 250
    // points go out as 100 from index 0, 100 from index 99 and 52 from index 198.
    while (start < count - 1) {
        const int n = std::min(kStripBatch, count - start);
        for (int i = 0; i < n; ++i) batch[i] = {points[start + i], colour};
        if (n >= 2) gDevice->DrawLineStripUP(batch, n);
        // The next batch begins with this batch's last point, so the strip stays joined.
        start += n - 1;
    }
}

void RenderContext::DrawBox(const BoundingBox& box, std::uint32_t colour) {
    const Vec3& a = box.min;
    const Vec3& b = box.max;
    const Vec3 corners[8] = {{a.x, a.y, a.z}, {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z},
                             {a.x, b.y, a.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}};
    // Corners 0 to 3 go round the lower face and 4 to 7 round the upper one in the same order, so
    // the last four edges join i to i + 4.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    LineVertex lines[24];
    for (int e = 0; e < 12; ++e) {
        lines[e * 2] = {corners[kEdges[e][0]], colour};
        lines[e * 2 + 1] = {corners[kEdges[e][1]], colour};
    }
    DrawLineList(lines, 24);
}

void RenderContext::DrawRect2D(const wnd::RECT& rect, std::uint32_t colour) {
    if (!gDevice) return;
    Matrix inverse;
    // Lines pass through the current transform, so the pixel corners are first taken back through
    // its inverse. A matrix without one draws nothing.
    if (!MatrixInverse(inverse, mWorldViewProjection)) return;
    const float l = static_cast<float>(rect.left), t = static_cast<float>(rect.top);
    // Right and bottom are exclusive: a rectangle from 0 to 100 has its last line at 99.
    const float r = static_cast<float>(rect.right - 1), b = static_cast<float>(rect.bottom - 1);
    const Vec3 c[4] = {ScreenToWorld(l, t, inverse), ScreenToWorld(r, t, inverse), ScreenToWorld(r, b, inverse),
                       ScreenToWorld(l, b, inverse)};
    const int width = static_cast<int>(gDevice->GetViewport().width);
    const int height = static_cast<int>(gDevice->GetViewport().height);
    // Top, right, bottom, left, the order in which edge e joins corner e to the next. Edges on or
    // beyond the viewport border are left out, so a rectangle filling the viewport draws nothing.
    const bool edgeOn[4] = {rect.top > 0, rect.right < width - 1, rect.bottom < height - 1, rect.left > 0};
    LineVertex lines[8];
    int n = 0;
    for (int e = 0; e < 4; ++e) {
        if (!edgeOn[e]) continue;
        lines[n++] = {c[e], colour};
        lines[n++] = {c[(e + 1) % 4], colour};
    }
    DrawLineList(lines, n);
}

void RenderContext::DrawArrowOutline(const Vec3& from, const Vec3& to, float scale, std::uint32_t colour, bool dropToGround) {
    // A flat arrow with its tip at the origin and its shaft towards -z, so placing it at `to` puts
    // the tip exactly there.
    std::vector<Vec3> outline = {{-2, 0, -20}, {-2, 0, -10}, {-5, 0, -11}, {0, 0, 0}, {5, 0, -11}, {2, 0, -10}, {2, 0, -20}};
    for (Vec3& p : outline) {
        p.x *= scale;
        p.z *= scale;
    }
    // The shaft reaches back to `from` but never gets shorter than the template. At scale 2, a
    // distance of 100 gives -100, while a distance of 30 gives -40 and the tail passes `from`.
    const float tail = -std::max(20.0f * scale, from.Distance(to));
    outline.front().z = tail;
    outline.back().z = tail;
    Vec3 direction = to - from;
    // Coinciding end points give no direction, so +z is used.
    if (direction.Normalize() <= kMathEpsilon) direction = Vec3(0.0f, 0.0f, 1.0f);
    Matrix place;
    MatrixPlaceFacing(place, to, to + direction, Vec3(0.0f, 1.0f, 0.0f));
    const std::vector<float> tensions(outline.size(), 1.0f);
    std::vector<Vec3> samples;
    SampleSpline(outline, tensions.data(), samples, true, &place, dropToGround ? kGroundTerrain : kGroundNone, 32);
    DrawLineStrip(samples, colour);
}

void RenderContext::DrawDimensionLine(const Vec3& from, const Vec3& to, float factor, std::uint32_t colour) {
    const float length = from.Distance(to);
    // Half the base of a thin triangle whose base is at `from` and whose apex is at `to`. A length
    // of 10 with factor 0.1 gives 0.5.
    const float h = length * factor * 0.5f;
    Vec3 direction = to - from;
    if (direction.Normalize() <= kMathEpsilon) direction = Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 up(0.0f, 1.0f, 0.0f);
    // Turned about the segment so that the triangle faces the eye.
    Matrix frame;
    MatrixLookAt(frame, from, from + direction, up);
    Vec3 eye = mEyePos.Transform(frame);
    // In this frame the segment runs along z. Dropping z leaves only the eye's direction across
    // the segment, the part a turn about it can follow.
    eye.z = 0.0f;
    float angle = PitchAngle(eye) + kPi * 0.5f;
    if (eye.x > 0.0f) angle = -angle;
    Matrix place;
    MatrixPlaceFacing(place, from, from + direction, up);
    // The turn comes first, while the segment still lies on the z axis; after placing it would
    // swing the triangle about the world axis.
    const Matrix m = Matrix::RotationZ(angle) * place;
    Vec3 points[4] = {{-h, 0, 0}, {0, 0, length}, {h, 0, 0}, {-h, 0, 0}};
    m.TransformPoints(points, 4);
    DrawLineStrip(points, 4, colour);
}

// ---------------------------------------------------------------------------------------------
// Text and labels

void RenderContext::DrawText(int x, int y, const std::string& text, std::uint32_t colour) {
    if (!gDevice || gDevice->IsRenderingToBitmap() || !gTextDrawing) return;
    // A false result is reported as a general failure, and drawing goes on.
    if (!gTextDrawing->DrawText(*this, x, y, text, colour)) ReportDirectXError(gpu::E_FAIL);
}

void RenderContext::DrawLabel2D(const std::string& text, const Vec2& a, const Vec2& b, bool, std::uint32_t colour) {
    if (!gDevice || gDevice->IsRenderingToBitmap() || !gTextDrawing) return;
    int textW = 0, textH = 0;
    Texture* texture = gTextDrawing->RenderLabel(text, textW, textH);
    if (!texture) return;
    texture->Use();
    const float w = static_cast<float>(textW + 1);
    const float h = static_cast<float>(textH + 1);
    const float uMax = texture->Width() > 0 ? w / static_cast<float>(texture->Width()) : 1.0f;
    const float vMax = texture->Height() > 0 ? h / static_cast<float>(texture->Height()) : 1.0f;
    Vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // When a and b coincide, d is left as it is rather than divided by zero.
    if (len > kMathEpsilon) d = d * (1.0f / len);
    float angle = WrapAnglePositive(HeadingAngle(Vec3(d.x, 0.0f, d.y)));
    // Text never reads upside down.
    if (angle > kPi * 0.5f && angle < kPi * 1.5f) angle += kPi;
    const float cosA = std::cos(-angle), sinA = std::sin(-angle);
    // The label moves off the line by half its height, at right angles to a-b. The side depends on
    // the order of a and b, not on the half turn above, so swapping them puts the label on the
    // other side.
    const Vec2 centre = (a + b) * 0.5f + Vec2(-d.y, d.x) * (h * 0.5f);
    const float corners[4][4] = {{-w / 2, -h / 2, 0, 0}, {w / 2, -h / 2, uMax, 0}, {w / 2, h / 2, uMax, vMax}, {-w / 2, h / 2, 0, vMax}};
    FanVertex2D quad[4];
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0] * cosA - corners[i][1] * sinA;
        const float y = corners[i][0] * sinA + corners[i][1] * cosA;
        quad[i] = {centre.x + x, centre.y + y, 0.0f, 1.0f, colour, corners[i][2], corners[i][3]};
    }
    gDevice->SetTexture0(texture);
    gDevice->SetShader(shaderid::kSprite2D);
    gDevice->DrawFan2D(quad, 4);
}

void RenderContext::DrawEdgeLengths(const std::vector<Vec3>& points, const Matrix& matrix, bool closed, bool flatten) {
    if (!gDevice || gDevice->IsRenderingToBitmap() || points.size() < 2) return;
    // Two copies are needed: the untransformed points are projected to position labels, while the
    // placed ones supply outline orientation and lengths. Flattened, (0, 0, 0) to (3, 4, 0)
    // measures 3, not 5.
    std::vector<Vec3> original = points;
    std::vector<Vec3> placed = points;
    for (Vec3& p : placed) {
        p = p.Transform(matrix);
        if (flatten) p.y = 0.0f;
    }
    if (closed) {
        Plane plane;
        PolygonPlane(plane, placed.data(), static_cast<int>(placed.size()));
        // Reversed outlines put their labels on the outer side too.
        if (plane.b < 0.0f) {
            // Both lists are reversed together, so one index still means the same point in each.
            std::reverse(original.begin(), original.end());
            std::reverse(placed.begin(), placed.end());
        }
    }
    // The given matrix takes the place of the current world matrix.
    const Matrix toClip = matrix * mViewUsed * mProjection;
    const int n = static_cast<int>(original.size());
    const int edges = closed ? n : n - 1;
    for (int e = 0; e < edges; ++e) {
        // A closed outline starts with its closing edge: with four points, e = 0 joins 3 to 0. An
        // open one has one edge fewer than points.
        const int i0 = closed ? (e + n - 1) % n : e;
        const int i1 = closed ? e : e + 1;
        const Vec3 mid = (original[i0] + original[i1]) * 0.5f;
        const Vec3 dir = (original[i1] - original[i0]).Normalized();
        float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
        // Points one unit either side of the middle give the label its direction whatever the
        // edge's length. If either is clipped, the edge gets no label.
        if (ProjectThrough(toClip, mid + dir, ax, ay) != 0 || ProjectThrough(toClip, mid - dir, bx, by) != 0) continue;
        const std::string label = FormatValue(ValueKind::Length, placed[i0].Distance(placed[i1]), 0);
        DrawLabel2D(label, Vec2(ax, ay), Vec2(bx, by), false, 0xFFFFFFFFu);
    }
}

// ---------------------------------------------------------------------------------------------
// Deferred items

int RenderContext::AddDeferred(RenderItem* item) {
    // Takes ownership of the item. The result is its place in the list, good only until the flush
    // sorts it, or -1 when nothing was queued.
    if (!item) return -1;
    if (gFlushingDeferred) {
        item->Render(*this);
        delete item;
        return -1;
    }
    gDeferredItems.push_back(item);
    return static_cast<int>(gDeferredItems.size()) - 1;
}

void RenderContext::FlushDeferred() {
    // A nested call leaves the work to the flush already running.
    if (gFlushingDeferred) return;
    gFlushingDeferred = 1;
    for (;;) {
        const std::size_t n = gDeferredItems.size();
        if (n == 0) break;
        // Sorted nearest first but walked from the end, so the farthest is drawn first and
        // transparent items blend over what lies behind them: 5, 20, 10 are drawn as 20, 10, 5.
        // Among equal distances the last added is drawn first.
        std::stable_sort(gDeferredItems.begin(), gDeferredItems.begin() + static_cast<std::ptrdiff_t>(n),
                         [](const RenderItem* a, const RenderItem* b) { return SortKey(a) < SortKey(b); });
        for (std::size_t i = n; i-- > 0;) {
            RenderItem* item = gDeferredItems[i];
            // The slot is cleared before the item is drawn and deleted, so the list never holds a
            // dangling pointer.
            gDeferredItems[i] = nullptr;
            item->Render(*this);
            delete item;
        }
        // Removes only the n slots just drawn; anything appended to the list meanwhile stays for
        // the next round.
        gDeferredItems.erase(gDeferredItems.begin(), gDeferredItems.begin() + static_cast<std::ptrdiff_t>(n));
    }
    gFlushingDeferred = 0;
}
