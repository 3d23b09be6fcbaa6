/*
 * Computes the four vertices of one animated rectangle by blending a start and an end state with
 * weights 1 - t and t, and gives them to the device as a two-triangle fan. Start values that are
 * not given are taken from where the running motion stands; SetMotion then restarts t. Advance
 * rewrites the vertices on each tick after the wait, and Draw sends them as they are. Drawing does
 * nothing while visible is 0; Advance sets it once the wait is over.
 */
#include "compositor/Layer.h"

#include <cmath>

#include "compositor/ColourPacking.h"
#include "compositor/PictureFile.h"
#include "platform/GraphicsDevice.h"

namespace {

// Texture coordinates of the four corners: right-top, left-top, left-bottom, right-bottom.
struct Corner {
    float tu, tv;
};
// As set up: the whole picture; a video picture flipped, since its first row holds the
// bottom line of the camera picture.
constexpr Corner kSetUpPicture[4] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
constexpr Corner kSetUpVideo[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
// Once moving: a picture loses 3.4 % at the top and 3 % at the bottom; a video picture
// shows the part of its texture that a 320 x 240 frame fills in a 512 x 256 texture.
constexpr Corner kMovingPicture[4] = {{1, 0.034f}, {0, 0.034f}, {0, 0.97f}, {1, 0.97f}};
// 0.625 x 512 = 320 columns. The rows run from 0.01 x 256 = 2.56 to 0.929 x 256 = 237.8 of the 240
// filled, so a little over two lines are cut at either edge.
constexpr Corner kMovingVideo[4] = {{0.625f, 0.929f}, {0, 0.929f}, {0, 0.01f}, {0.625f, 0.01f}};

}  // namespace

Layer::Layer() = default;

Layer::~Layer() {
    texture.reset();
    filePath.clear();
}

void Layer::LoadTexture(GraphicsDevice* device, const std::string& path, const HostPath* paths) {
    filePath = path;
    // Dropped before loading, so that a failed load cannot leave the old picture under the new
    // path; other owners of a shared texture keep it.
    texture.reset();
    std::unique_ptr<Texture> loaded;
    if (SUCCEEDED(CreateTextureFromPictureFile(device, paths, path, &loaded))) texture = std::move(loaded);
}

void Layer::UseTexture(const std::string& path, std::shared_ptr<Texture> picture) {
    filePath = path;
    texture = std::move(picture);
}

void Layer::UpdateColourConstant() {
    // Compared exactly: with equal ends Advance copies the start colour, so the rounding of a
    // blend cannot shift it.
    colourConstant = (startRed == endRed && startGreen == endGreen && startBlue == endBlue) ? 1 : 0;
}

// An alpha, colour or angle not given starts from the blend at the present t: startAlpha 0,
// endAlpha 200 and t 0.25 give 50. The blend needs the old end values and the old t, so this must
// run before SetEndValues and SetMotion.
void Layer::SetStartValues(float a, float w, float dur, float r, float g, float b, float ang) {
    const float u = 1.0f - t;
    startAlpha = Given(a) ? a : u * startAlpha + t * endAlpha;
    if (Given(w)) wait = w;
    if (Given(dur)) duration = static_cast<double>(dur);
    startRed = Given(r) ? r : u * startRed + t * endRed;
    startGreen = Given(g) ? g : u * startGreen + t * endGreen;
    startBlue = Given(b) ? b : u * startBlue + t * endBlue;
    startAngle = Given(ang) ? ang : u * startAngle + t * endAngle;
    UpdateColourConstant();
}

// Replaces only what is given and stores sizes as halves; the vertices stay as they are until the
// next SetMotion or Advance.
void Layer::SetEndValues(float r, float g, float b, float ang, float a, float wd, float ht) {
    if (Given(r)) endRed = r;
    if (Given(g)) endGreen = g;
    if (Given(b)) endBlue = b;
    if (Given(ang)) endAngle = ang;
    if (Given(a)) endAlpha = a;
    if (Given(ht)) endHalfHeight = ht * 0.5f;
    if (Given(wd)) endHalfWidth = wd * 0.5f;
    UpdateColourConstant();
}

void Layer::SetMotion(float sx, float sy, float ex, float ey, float st, float wd, float ht, float newDepth,
                      int32_t newMode, float ox, float oy) {
    // Corners 0 and 2 are opposite, so their midpoint is the centre even after a turn. It already
    // includes any earlier offset, so none is added.
    startX = Given(sx) ? sx + ox : (vertices[2].x + vertices[0].x) / 2.0f;
    startY = Given(sy) ? sy + oy : (vertices[2].y + vertices[0].y) / 2.0f;
    if (Given(ex)) endX = ex + ox;
    if (Given(ey)) endY = ey + oy;
    if (Given(st)) step = st;
    // The start size is blended with the old t, so this must come before t is set to 0.
    const float u = 1.0f - t;
    startHalfHeight = Given(ht) ? ht * 0.5f : u * startHalfHeight + t * endHalfHeight;
    startHalfWidth = Given(wd) ? wd * 0.5f : u * startHalfWidth + t * endHalfWidth;
    t = 0;
    mode = newMode;
    if (mode != kKeepRunningMode) {
        elapsed = 0;
        depth = newDepth;
    }
    const float hw = startHalfWidth, hh = startHalfHeight;
    const D3DCOLOR colour = PackColour(startAlpha, startRed, startGreen, startBlue);
    const Corner* corners = video ? kSetUpVideo : kSetUpPicture;
    const float xs[4] = {startX + hw, startX - hw, startX - hw, startX + hw};
    const float ys[4] = {startY + hh, startY + hh, startY - hh, startY - hh};
    for (int i = 0; i < 4; ++i) WriteVertex(xs[i], ys[i], depth, 0, 0, 1, colour, corners[i].tu, corners[i].tv, i);
}

float Layer::Advance() {
    // Each waiting tick counts 0.05 s: with wait 0.1, two ticks return 0 and the third moves the
    // layer.
    if (elapsed < wait) {
        elapsed = elapsed + 0.05f;
        return 0;
    }
    visible = 1;
    if (t > 1.0f) return t;
    const float u = 1.0f - t;
    remaining = u;
    const float cx = u * startX + t * endX;
    const float cy = u * startY + t * endY;
    if (colourConstant) {
        currentRed = startRed;
        currentGreen = startGreen;
        currentBlue = startBlue;
    } else {
        currentRed = u * startRed + t * endRed;
        currentGreen = u * startGreen + t * endGreen;
        currentBlue = u * startBlue + t * endBlue;
    }
    currentAlpha = u * startAlpha + t * endAlpha;
    currentHalfHeight = u * startHalfHeight + t * endHalfHeight;
    currentHalfWidth = u * startHalfWidth + t * endHalfWidth;
    const float hw = currentHalfWidth, hh = currentHalfHeight;
    const D3DCOLOR colour = PackColour(currentAlpha, currentRed, currentGreen, currentBlue);
    const Corner* corners = video ? kMovingVideo : kMovingPicture;
    const float xs[4] = {cx + hw, cx - hw, cx - hw, cx + hw};
    const float ys[4] = {cy + hh, cy + hh, cy - hh, cy - hh};
    for (int i = 0; i < 4; ++i) WriteVertex(xs[i], ys[i], depth, 0, 0, 1, colour, corners[i].tu, corners[i].tv, i);
    // The vertices have just been rewritten unturned, so the whole angle is applied on each tick
    // and turns do not add up.
    if (startAngle != 0.0f || endAngle != 0.0f) {
        currentAngle = endAngle * t + startAngle * u;
        TurnVertices(cx, cy, currentAngle);
    }
    // t moves on after the vertices are written, so they lag one step behind the result: with step
    // 0.25 the fourth tick returns 1 but shows t = 0.75, and the end state appears on the fifth.
    t = t + step;
    // "Not less than 1" also catches a NaN step, which then stops the layer at its end.
    if (!(t < 1.0f)) t = 1.0f;
    return t;
}

void Layer::TurnVertices(float cx, float cy, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (LayerVertex& v : vertices) {
        // Both offsets are taken before v.x is overwritten, since the new y needs the old x. An
        // offset of (10, 0) turned by pi/2 becomes (0, 10). z is untouched, so the layer stays in
        // one plane, as FramePlan requires.
        const float dx = v.x - cx, dy = v.y - cy;
        v.x = cx + c * dx - s * dy;
        v.y = cy + c * dy + s * dx;
    }
}

HRESULT Layer::Draw(GraphicsDevice* device) {
    if (!visible || !device) return S_OK;
    HRESULT hr = S_OK;
    // Without a texture the previous binding stays in use, which is why FramePlan traces bindings
    // when it reorders draws. A failed binding is returned, but the rectangle is still drawn.
    if (texture) hr = device->SetTexture(0, texture.get());
    // The fan joins corners 0-1-2 and 0-2-3, so the vertices must stay in order around the
    // rectangle.
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices.data(), kLayerVertexStride);
    return hr;
}

HRESULT Layer::DrawGeometry(GraphicsDevice* device) {
    if (visible && device) device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices.data(), kLayerVertexStride);
    return S_OK;
}

void Layer::WriteVertex(float x, float y, float vertexDepth, float nx, float ny, float nz, D3DCOLOR colour, float tu,
                        float tv, int index) {
    if (index < 0 || index > 3) return;
    LayerVertex& v = vertices[static_cast<size_t>(index)];
    v.x = x;
    v.y = y;
    // Depth numbers map linearly onto world z: 0 gives 14, 16 gives 15.
    v.z = vertexDepth * 0.0625f + 14.0f;
    v.nx = nx;
    v.ny = ny;
    v.nz = nz;
    v.diffuse = colour;
    v.tu = tu;
    v.tv = tv;
}
