// The order in which one frame's draws are given to the device and which of them are
// left out, so that the picture and the depth buffer come out bit for bit as drawing
// every draw in its listed order gives them, with fewer pixels shaded.
//
// What it relies on, from the fixed pipeline (PipelineState.h and the device defaults):
// depth test less-or-equal with depth writes on for every draw, a 16-bit depth buffer
// cleared each frame, a fragment's alpha = texel alpha x vertex alpha, blended as
// source alpha over inverse source alpha; and that every layer lies in a plane of one z.
//
// - A layer is opaque for the frame when it binds a texture without transparency and
//   all four vertices have alpha 255: its pixels replace what is under them.
// - Two draws may change places only when they do not overlap on screen (bounding
//   rectangles of the projected quads, widened by kOverlapMarginPixels) or the one of
//   them that is surely nearer in the depth buffer is opaque. Opaque layers are drawn
//   first, nearest first, as far as that allows; every other draw keeps its listed order.
// - Left out: a draw without area or wholly outside the target; a layer wholly behind an
//   opaque, unturned layer drawn before it; a layer of alpha 0 that no later draw meets
//   farther away. A layer of alpha 0 that such a draw does meet is drawn with colour
//   writes off (its depth still hides what comes after it).
// - A draw that binds no texture of its own is given the texture that the listed order
//   would have left bound, and the frame ends with the binding the listed order leaves.
//   A frame in which such a draw would take the binding of the frame before is drawn in
//   the listed order.
//
// Main thread; the layers, quads and textures named must live until Draw returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/GraphicsTypes.h"

class GraphicsDevice;
class Layer;
class Texture;
class VideoQuad;

// What the device's transforms and viewport make of world positions.
struct FrameView {
    bool valid = false;
    double worldViewProjection[4][4] = {};  // world x view x projection, for row vectors
    double width = 0, height = 0;           // the target in pixels

    // The view of these transforms on a target of `width` x `height` pixels; not valid
    // when the target has no pixels.
    static FrameView Of(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection, double width,
                        double height);
};

class FramePlan {
public:
    // Bounding rectangles are widened by this much on every side before they are
    // compared, and an opaque layer's own rectangle narrowed by it before it is taken to
    // cover another.
    static constexpr double kOverlapMarginPixels = 2.0;

    // Forgets the draws of the previous frame.
    void Clear();
    // Adds the next draw in listed order: `layer`'s Draw (its own texture, when it has one).
    void AddLayer(Layer* layer);
    // `layer`'s DrawGeometry, with whatever texture is bound.
    void AddGeometry(Layer* layer);
    // `quad`'s Draw with busy flag `busyIndex`; never left out (it waits for its texture
    // and binds it).
    void AddVideoQuad(VideoQuad* quad, uint16_t busyIndex);

    // Draws every draw in the listed order.
    void DrawListed(GraphicsDevice* device);
    // Plans the draws for `view` and draws them; the listed order when the view is not
    // valid.
    void Draw(GraphicsDevice* device, const FrameView& view);

    // After Draw: how many draws were left out, drawn with colour writes off, and drawn
    // ahead of their listed place (for tests and measurements).
    struct Counts {
        int skipped = 0, depthOnly = 0, movedAhead = 0;
        bool listed = false;  // the frame was drawn in the listed order
    };
    const Counts& LastCounts() const { return counts_; }

private:
    enum class Kind : uint8_t { kLayer, kGeometry, kVideoQuad };
    enum class Action : uint8_t { kDraw, kDepthOnly, kSkip };

    struct Entry {
        Kind kind;
        Layer* layer;
        VideoQuad* quad;
        uint16_t busyIndex;
        // Filled by the plan.
        bool binds = false;            // the draw binds a texture itself
        Texture* bound = nullptr;      // the texture it binds
        bool inherits = false;         // it draws with the texture left bound before it
        bool boundFromFrame = false;   // listed order: a draw of this frame bound that texture
        Texture* listedBinding = nullptr;
        bool known = false;            // rectangle and depth are known
        bool empty = false;            // draws no pixel
        bool opaque = false;
        bool transparent = false;      // alpha 0 everywhere
        bool unturned = false;         // an axis-aligned rectangle on screen
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // widened bounding rectangle, pixels
        double depth = 0;                        // depth-buffer value 0..1
        Action action = Action::kDraw;
    };

    void Analyse(Entry& entry, const FrameView& view) const;
    static bool Overlap(const Entry& a, const Entry& b);
    // `a` is nearer than `b` in the 16-bit depth buffer whatever the rounding.
    static bool SurelyNearer(const Entry& a, const Entry& b);
    // No pixel of `b` lies farther than `a`'s at the same place.
    static bool NeverFarther(const Entry& b, const Entry& a);
    bool MaySwap(const Entry& a, const Entry& b) const;
    // True when every draw that inherits a binding gets one of this frame's.
    bool TraceListedBindings();
    void Order();
    void ChooseActions();
    void Execute(GraphicsDevice* device, const Entry& entry, Texture** bound, bool* boundFromFrame);

    std::vector<Entry> entries_;
    std::vector<size_t> order_;
    std::vector<uint8_t> blockers_;
    Counts counts_;
    Texture* listedFinal_ = nullptr;
    bool listedFinalFromFrame_ = false;
};
