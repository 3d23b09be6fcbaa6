/*
 * Draws a frame's listed quads with opaque layers moved forward where that is provably harmless,
 * and leaves out draws that cannot change the picture. The Add methods collect entries; Draw then
 * runs Analyse, TraceListedBindings, Order and ChooseActions, each relying on fields set before
 * it. An entry of unknown depth or rectangle counts as overlapping every non-empty one. Unusable
 * matrices, or a draw that needs a texture bound before the frame, send the whole list through
 * DrawListed. Since some draws use whatever texture came before them, the plan tracks stage 0 and
 * rebinds it where the new order would differ.
 */
#include "compositor/FramePlan.h"

#include <algorithm>
#include <cmath>

#include "compositor/Layer.h"
#include "compositor/PipelineState.h"
#include "compositor/VideoQuad.h"
#include "platform/GraphicsDevice.h"

static_assert(PipelineBlendsByTexelTimesVertexAlpha(),
              "the frame plan's opacity rules need alpha = texel x vertex, blended over the pixel");

namespace {

// One step of the 16-bit depth buffer; depth values this far apart (plus the error of
// single-precision transforms) are stored as different numbers in the same order.
constexpr double kDepthStep = 1.0 / 65535.0;
// About 0.0000191: depths 0.5 and 0.50002 are surely apart, while 0.5 and 0.50001 are not.
constexpr double kSurelyApart = 1.25 * kDepthStep;
// Depth values this close to the near or far plane may be clipped.
constexpr double kClipMargin = 1e-4;

uint32_t AlphaOf(D3DCOLOR colour) { return colour >> 24; }

bool SamePlace(const LayerVertex& a, const LayerVertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Finds only coinciding corners. Three different corners on one line still pass as a real
// triangle, which costs a draw but loses no pixel.
bool Degenerate(const LayerVertex& a, const LayerVertex& b, const LayerVertex& c) {
    return SamePlace(a, b) || SamePlace(b, c) || SamePlace(a, c);
}

// X8R8G8B8 stores no alpha, so it samples as 1. A null texture, a failed query or another format
// counts as not opaque.
bool OpaqueTexture(Texture* texture) {
    D3DSURFACE_DESC desc;
    return texture && texture->GetLevelDesc(0, &desc) == S_OK && desc.Format == D3DFMT_X8R8G8B8;
}

}  // namespace

// Multiplies in the order world, view, projection, for row vectors, and in double so that little
// error is added to the depth comparisons. A NaN or infinity in the product or the size clears
// `valid`.
FrameView FrameView::Of(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection, double width,
                        double height) {
    FrameView result;
    double wv[4][4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) wv[i][j] += double{world.m[i][k]} * double{view.m[k][j]};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) result.worldViewProjection[i][j] += wv[i][k] * double{projection.m[k][j]};
    result.width = width;
    result.height = height;
    bool finite = true;
    for (const auto& row : result.worldViewProjection)
        for (double v : row) finite = finite && std::isfinite(v);
    result.valid = finite && width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height);
    return result;
}

void FramePlan::Clear() { entries_.clear(); }

void FramePlan::AddLayer(Layer* layer) { entries_.push_back(Entry{Kind::kLayer, layer, nullptr, 0}); }

void FramePlan::AddGeometry(Layer* layer) { entries_.push_back(Entry{Kind::kGeometry, layer, nullptr, 0}); }

void FramePlan::AddVideoQuad(VideoQuad* quad, uint16_t busyIndex) {
    // The quad is stored twice: as the layer, so that Analyse can read its vertices like any other
    // entry's, and as the quad for its own Draw and buffers.
    entries_.push_back(Entry{Kind::kVideoQuad, quad, quad, busyIndex});
}

void FramePlan::DrawListed(GraphicsDevice* device) {
    Texture* bound = nullptr;
    bool fromFrame = false;
    for (const Entry& entry : entries_) Execute(device, entry, &bound, &fromFrame);
}

// Draws one entry and records what it leaves on stage 0. The conditions must match those for
// `binds` in Analyse, or the tracked texture and the one expected by TraceListedBindings would
// drift apart.
void FramePlan::Execute(GraphicsDevice* device, const Entry& entry, Texture** bound, bool* boundFromFrame) {
    switch (entry.kind) {
        case Kind::kLayer:
            entry.layer->Draw(device);
            if (entry.layer->visible && entry.layer->texture) {
                *bound = entry.layer->texture.get();
                *boundFromFrame = true;
            }
            break;
        case Kind::kGeometry: entry.layer->DrawGeometry(device); break;
        case Kind::kVideoQuad:
            entry.quad->Draw(device, entry.busyIndex);
            if (entry.quad->vertexBuffer) {
                *bound = entry.quad->videoTexture.get();
                *boundFromFrame = true;
            }
            break;
    }
}

// Resets the entry's derived fields, then fills in what can be proved. Every early return leaves
// the remaining facts at their cautious values, so the order of the tests matters: `known` is set
// only after depth and rectangle have passed.
void FramePlan::Analyse(Entry& e, const FrameView& view) const {
    const Layer& layer = *e.layer;
    e.binds = false;
    e.bound = nullptr;
    e.inherits = false;
    e.action = Action::kDraw;
    e.known = false;
    e.empty = false;
    e.opaque = e.transparent = e.unturned = false;
    switch (e.kind) {
        case Kind::kLayer:
            e.binds = layer.visible && layer.texture;
            e.bound = e.binds ? layer.texture.get() : nullptr;
            e.inherits = layer.visible && !layer.texture;
            if (!layer.visible) e.empty = true;
            break;
        case Kind::kGeometry:
            e.inherits = layer.visible != 0;
            if (!layer.visible) e.empty = true;
            break;
        case Kind::kVideoQuad:
            e.binds = e.quad->vertexBuffer != nullptr;
            e.bound = e.binds ? e.quad->videoTexture.get() : nullptr;
            if (!e.binds) e.empty = true;
            break;
    }
    if (e.empty) return;

    const auto& v = layer.vertices;
    const bool strip = e.kind == Kind::kVideoQuad;
    // Triangle fan (0 1 2) (0 2 3); triangle strip (0 1 2) (1 2 3). Equal corners make
    // equal window positions, so such a triangle covers no pixel.
    const bool noArea = strip ? Degenerate(v[0], v[1], v[2]) && Degenerate(v[1], v[2], v[3])
                              : Degenerate(v[0], v[1], v[2]) && Degenerate(v[0], v[2], v[3]);
    if (noArea) {
        e.empty = true;
        return;
    }

    bool allOpaque = true, allClear = true;
    for (const LayerVertex& vertex : v) {
        allOpaque = allOpaque && AlphaOf(vertex.diffuse) == 0xFF;
        allClear = allClear && AlphaOf(vertex.diffuse) == 0;
    }
    e.transparent = allClear && e.kind != Kind::kVideoQuad;
    // Geometry is never opaque here, because it draws with an inherited texture whose alpha this
    // entry does not know.
    e.opaque = e.kind == Kind::kLayer && allOpaque && OpaqueTexture(e.bound);

    // One z for the whole quad gives one depth value for all its pixels.
    if (!(v[0].z == v[1].z && v[0].z == v[2].z && v[0].z == v[3].z)) return;
    const auto& m = view.worldViewProjection;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, depth = 0;
    for (const LayerVertex& vertex : v) {
        const double p[4] = {vertex.x, vertex.y, vertex.z, 1.0};
        double c[4] = {};
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) c[j] += p[k] * m[k][j];
        // A corner at or behind the eye has no usable window position after the division by w, so
        // the entry stays unknown.
        if (!(c[3] > 1e-6) || !std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]) ||
            !std::isfinite(c[3]))
            return;
        const double x = (c[0] / c[3] + 1.0) * 0.5 * view.width;
        // Window y is not flipped here. All rectangles are mirrored alike, so overlap, containment
        // and the off-screen test give the same answers.
        const double y = (c[1] / c[3] + 1.0) * 0.5 * view.height;
        depth = c[2] / c[3];
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    if (!(depth > kClipMargin && depth < 1.0 - kClipMargin)) return;
    e.known = true;
    e.depth = depth;
    e.x0 = x0 - kOverlapMarginPixels;
    e.y0 = y0 - kOverlapMarginPixels;
    e.x1 = x1 + kOverlapMarginPixels;
    e.y1 = y1 + kOverlapMarginPixels;
    if (e.x1 < 0 || e.y1 < 0 || e.x0 > view.width || e.y0 > view.height) e.empty = true;
    // Corners right-top, left-top, left-bottom, right-bottom of a layer that is not turned.
    e.unturned = !strip && v[0].y == v[1].y && v[2].y == v[3].y && v[1].x == v[2].x && v[0].x == v[3].x;
}

// Errs towards true: an unknown entry might be anywhere, so only an empty one is certain to touch
// nothing. Touching edges count as overlap.
bool FramePlan::Overlap(const Entry& a, const Entry& b) {
    if (a.empty || b.empty) return false;
    if (!a.known || !b.known) return true;
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

bool FramePlan::SurelyNearer(const Entry& a, const Entry& b) {
    return a.known && b.known && a.depth + kSurelyApart < b.depth;
}

bool FramePlan::NeverFarther(const Entry& b, const Entry& a) {
    // The same z gives the same depth value, computed the same way.
    return a.known && b.known && (b.depth == a.depth || SurelyNearer(b, a));
}

// Opacity must belong to the nearer draw. A near opaque layer hides a far translucent one in both
// orders, but a near translucent layer over a far opaque one has to blend after it.
bool FramePlan::MaySwap(const Entry& a, const Entry& b) const {
    if (!Overlap(a, b)) return true;
    // Where both draw, the nearer opaque one decides colour and depth in either order.
    return (a.opaque && SurelyNearer(a, b)) || (b.opaque && SurelyNearer(b, a));
}

// Walks the listed order and notes which texture each inheriting draw would find on stage 0.
// `fromFrame` is separate from `bound` because a video quad can bind a null texture, which is
// known, unlike whatever was left before the frame.
bool FramePlan::TraceListedBindings() {
    Texture* bound = nullptr;
    bool fromFrame = false;
    for (Entry& e : entries_) {
        if (e.inherits) {
            if (!fromFrame) return false;
            e.listedBinding = bound;
            e.boundFromFrame = true;
        }
        if (e.binds) {
            bound = e.bound;
            fromFrame = true;
        }
    }
    listedFinal_ = bound;
    listedFinalFromFrame_ = fromFrame;
    return true;
}

// A topological sort over the pairs that may not swap. If entry 1 must follow entry 0 but an
// opaque entry 2 may pass both, the result is 2, 0, 1.
void FramePlan::Order() {
    const size_t n = entries_.size();
    // blockers_[j]: listed-earlier draws, not yet placed, that j may not pass.
    blockers_.assign(n, 0);
    std::vector<uint8_t> mayPass(n * n, 1);
    for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < j; ++i)
            if (!MaySwap(entries_[i], entries_[j])) {
                mayPass[i * n + j] = 0;
                ++blockers_[j];
            }
    order_.clear();
    std::vector<uint8_t> placed(n, 0);
    for (size_t round = 0; round < n; ++round) {
        size_t pick = n;
        // The nearest ready opaque layer; else the first ready draw in listed order.
        for (size_t j = 0; j < n; ++j) {
            if (placed[j] || blockers_[j] != 0 || !entries_[j].opaque || entries_[j].empty) continue;
            if (pick == n || entries_[j].depth < entries_[pick].depth) pick = j;
        }
        // A pick always exists: blockers are listed earlier, so the first unplaced entry has none
        // left.
        if (pick == n)
            for (size_t j = 0; j < n; ++j)
                if (!placed[j] && blockers_[j] == 0) {
                    pick = j;
                    break;
                }
        placed[pick] = 1;
        order_.push_back(pick);
        for (size_t j = pick + 1; j < n; ++j)
            if (!mayPass[pick * n + j]) --blockers_[j];
    }
}

void FramePlan::ChooseActions() {
    const size_t n = order_.size();
    for (size_t at = 0; at < n; ++at) {
        Entry& e = entries_[order_[at]];
        if (e.kind == Kind::kVideoQuad) continue;
        if (e.empty) {
            e.action = Action::kSkip;
            continue;
        }
        if (!e.known) continue;
        for (size_t before = 0; before < at; ++before) {
            const Entry& c = entries_[order_[before]];
            // A skipped draw wrote no depth and cannot hide anything. Turned layers are refused
            // because their bounding rectangle is larger than the area they fill.
            if (c.action == Action::kSkip || !c.opaque || !c.unturned || !c.known || !SurelyNearer(c, e)) continue;
            // The coverer's own rectangle, narrowed back by twice the margin.
            const double m = 2 * kOverlapMarginPixels;
            // Both rectangles were widened by one margin, so the coverer's true edges must lie at
            // least two margins outside those of the covered draw.
            if (c.x0 + m <= e.x0 && c.y0 + m <= e.y0 && e.x1 <= c.x1 - m && e.y1 <= c.y1 - m) {
                e.action = Action::kSkip;
                break;
            }
        }
    }
    // Alpha 0: back to front, so that a later draw's own fate is known.
    for (size_t at = n; at-- > 0;) {
        Entry& e = entries_[order_[at]];
        if (!e.transparent || e.action == Action::kSkip) continue;
        bool depthMatters = false;
        for (size_t after = at + 1; after < n && !depthMatters; ++after) {
            const Entry& f = entries_[order_[after]];
            if (f.action == Action::kSkip || f.empty || !Overlap(e, f)) continue;
            // A later draw at the same depth or nearer passes with or without this entry's depth.
            // One that may be farther could be hidden by it, so the depth must still be written.
            depthMatters = !NeverFarther(f, e);
        }
        e.action = depthMatters ? Action::kDepthOnly : Action::kSkip;
    }
}

void FramePlan::Draw(GraphicsDevice* device, const FrameView& view) {
    counts_ = Counts{};
    if (!view.valid || entries_.empty()) {
        counts_.listed = true;
        DrawListed(device);
        return;
    }
    for (Entry& e : entries_) Analyse(e, view);
    if (!TraceListedBindings()) {
        counts_.listed = true;
        DrawListed(device);
        return;
    }
    Order();
    ChooseActions();
    size_t firstAfter = entries_.size();
    for (size_t at = order_.size(); at-- > 0;) {
        if (entries_[order_[at]].action == Action::kSkip) continue;
        // Going backwards, a draw counts as moved when something listed before it runs after it:
        // the order 2, 0, 1 gives one move, for entry 2.
        if (firstAfter < order_[at]) ++counts_.movedAhead;
        firstAfter = std::min(firstAfter, order_[at]);
    }

    Texture* bound = nullptr;
    bool fromFrame = false;
    for (size_t at = 0; at < order_.size(); ++at) {
        const size_t index = order_[at];
        const Entry& e = entries_[index];
        if (e.action == Action::kSkip) {
            if (e.kind != Kind::kVideoQuad && e.layer->visible) ++counts_.skipped;
            continue;
        }
        if (e.action == Action::kDepthOnly) {
            // Alpha 0: the texture makes no difference, only the depth.
            ++counts_.depthOnly;
            device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
            e.layer->DrawGeometry(device);
            device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALL);
            continue;
        }
        // In the new order another draw may have bound its own texture in between, so the one this
        // draw would have found in listed order is put back first.
        if (e.inherits && (!fromFrame || bound != e.listedBinding)) {
            device->SetTexture(0, e.listedBinding);
            bound = e.listedBinding;
            fromFrame = true;
        }
        Execute(device, e, &bound, &fromFrame);
    }
    // Leaves stage 0 as the listed order would have, for draws after the plan that inherit it.
    // Skipped or moved layers may otherwise have left another texture there.
    if (listedFinalFromFrame_ && (!fromFrame || bound != listedFinal_)) device->SetTexture(0, listedFinal_);
}
