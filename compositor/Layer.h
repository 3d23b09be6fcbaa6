// One animated textured rectangle of the picture. Between a start state and an end
// state it moves, changes size, turns, changes colour and fades in equal steps of its
// progress t (0 to 1), one step per animation tick, after an optional wait. It keeps its
// four vertices ready, so that drawing it is one call.
//
// Units: positions and sizes in world units (x right, y up), colours and alpha on 0..255,
// angles in radians (positive turns counter-clockwise as seen), times in seconds. A float
// argument that is not less than kKeep (FLT_MAX; also NaN) is "not given": the operation
// keeps or derives that value. Main thread only.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>

#include "compositor/LayerVertex.h"
#include "platform/WinTypes.h"

class GraphicsDevice;
class HostPath;
class Texture;

class Layer {
public:
    static constexpr float kKeep = FLT_MAX;
    // The set-up mode that keeps the elapsed wait and the depth number.
    static constexpr int32_t kKeepRunningMode = 4;

    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // True when `value` is given (less than the keep marker).
    static bool Given(float value) { return value < kKeep; }

    // Remembers `path` (a script path text) as the file path, drops the texture and
    // loads the file that `paths` maps the text onto. A file that cannot be opened or
    // read as a picture leaves the layer without a texture.
    void LoadTexture(GraphicsDevice* device, const std::string& path, const HostPath* paths);
    // Remembers `path` and shows `picture` (which may be shared, or null).
    void UseTexture(const std::string& path, std::shared_ptr<Texture> picture);

    void SetStartValues(float startAlpha, float wait, float duration, float startRed, float startGreen,
                        float startBlue, float startAngle);
    void SetEndValues(float endRed, float endGreen, float endBlue, float endAngle, float endAlpha, float endWidth,
                      float endHeight);
    // Sets up the motion from the start to the end centre (each plus the offset), the
    // step of t per tick and the start size, and restarts t at 0; a mode other than 4
    // also restarts the wait and takes `depth` as the depth number.
    virtual void SetMotion(float startX, float startY, float endX, float endY, float step, float width, float height,
                           float depth, int32_t mode, float offsetX, float offsetY);
    // One animation tick; returns t after it (0 while waiting).
    virtual float Advance();
    // Binds the texture (when there is one) and draws the layer when it is visible.
    HRESULT Draw(GraphicsDevice* device);
    // Draws the layer's vertices with whatever texture is bound, when it is visible.
    HRESULT DrawGeometry(GraphicsDevice* device);
    // Fills vertex `index` (0..3); z = depth * 0.0625 + 14.
    void WriteVertex(float x, float y, float depth, float nx, float ny, float nz, D3DCOLOR colour, float tu, float tv,
                     int index);

    // Fields, in their declared order.
    float currentRed = 0, currentGreen = 0, currentBlue = 0;
    float remaining = 0;
    float currentAlpha = 0;
    float currentHalfHeight = 0, currentHalfWidth = 0;
    float currentAngle = 0;
    float quadAngle = 0;
    int32_t mode = 0;
    int32_t colourConstant = 0;
    int32_t animating = 0;
    float stillNumber = -1.0f;
    float tapeSelector = 0;
    float endAngle = 0, startAngle = 0;
    float startRed = 255, startGreen = 255, startBlue = 255;
    float endRed = 255, endGreen = 255, endBlue = 255;
    float startAlpha = 255, endAlpha = 255;
    float endHalfWidth = 10, endHalfHeight = 10;
    int32_t video = 0;
    float elapsed = 0;
    double duration = 0;
    float wait = 0;
    std::string filePath;
    int32_t visible = 0;
    // Shared, so that pictures loaded once (the button's) are shown without being
    // decoded again.
    std::shared_ptr<Texture> texture;
    std::array<LayerVertex, 4> vertices{};
    float t = 0;
    float step = 0;
    float startHalfWidth = 0, startHalfHeight = 10;
    float startX = 0, startY = 0, endX = 0, endY = 0;
    float depth = 0;

protected:
    void UpdateColourConstant();
    // Turns the four vertices about (cx, cy) by `angle`.
    void TurnVertices(float cx, float cy, float angle);
};
