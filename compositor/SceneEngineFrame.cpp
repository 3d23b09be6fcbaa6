// Frame drawing and the animation tick.
#include "compositor/PicturePrefetch.h"
#include "scene/SceneEngine.h"

namespace {

constexpr int kFirstSceneLayer = 1;
// Layers 1 to 20 can be drawn as video; layer 21 is reached by the picture pass alone.
constexpr int kLastVideoLayer = 20;
constexpr int kLastPictureLayer = 21;

struct ButtonEntry {
    float startX, startY, endX, endY, step;
};

// Start and end share one y in every case, so the entry is a slide to the right: class 0 goes from
// x 70 to 90. Classes without a case, such as 3, take the default.
ButtonEntry ButtonEntryFor(int32_t layoutClass) {
    switch (layoutClass) {
        case 0: return {70, -65, 90, -65, 0.1f};
        case 1: return {84.39f, -67.5f, 105.39f, -67.5f, 0.1f};
        case 2: return {83, -65, 101, -65, 0.02f};
        case 4: return {80, -70, 106, -70, 0.02f};
        case 6: return {80, -65, 100, -65, 0.02f};
        default: return {80, -66, 101, -66, 0.02f};
    }
}

constexpr float kButtonWidth = 38.1f;
constexpr float kButtonHeight = 8.1f;

}  // namespace

// Lists the frame's draws in framePlan, then draws them either in that order or through Draw with
// the frameView of SetupView. A failed Clear ends the frame before BeginScene, so nothing is
// presented and no prefetch band is uploaded.
void SceneEngine::RenderFrame(BOOL pointerVisible, BOOL buttonHover, BOOL buttonPressed) {
    if (!device || !layers) return;
    GraphicsDevice* d = device.get();
    if (d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0) != S_OK) return;
    d->BeginScene();

    // The draws in their listed order: bars, video layers each after its replay quad, the
    // live quad, picture layers, the button.
    FramePlan& plan = framePlan;
    plan.Clear();
    if (layoutClass != 1) {
        plan.AddLayer(&LayerAt(kBottomBarLayer));
        plan.AddLayer(&LayerAt(kTopBarLayer));
    }

    if (cameraRunning == 1) {
        for (int i = kFirstSceneLayer; i <= kLastVideoLayer; ++i) {
            Layer& layer = LayerAt(i);
            if (!layer.visible || !layer.video) continue;
            // Only a selector of exactly 1 picks quad 1; any other value picks quad 2. Two layers
            // with the same selector therefore list the same quad twice.
            const uint16_t replay = layer.tapeSelector == 1.0f ? 1 : 2;
            if (VideoQuad* quad = videoQuads[replay].get()) plan.AddVideoQuad(quad, replay);
            plan.AddGeometry(&layer);
        }
        if (VideoQuad* live = videoQuads[0].get()) plan.AddVideoQuad(live, 0);
    }

    for (int i = kFirstSceneLayer; i <= kLastPictureLayer; ++i) {
        Layer& layer = LayerAt(i);
        if (layer.visible && !layer.video) plan.AddLayer(&layer);
    }

    if (pointerVisible) {
        Layer& button = LayerAt(kButtonLayer);
        // Runs once for each time the pointer appears: the else branch sets the flag again while
        // the pointer is hidden, so the next appearance replays the slide.
        if (buttonEntryPending) {
            button.SetStartValues(0, 0, 5, 255, 255, 255, 0);
            button.SetEndValues(255, 255, 255, 0, 255, kButtonWidth, kButtonHeight);
            buttonEntryPending = 0;
            button.visible = 1;
            button.animating = 1;
            const ButtonEntry entry = ButtonEntryFor(layoutClass);
            button.SetMotion(entry.startX, entry.startY, entry.endX, entry.endY, entry.step, kButtonWidth,
                             kButtonHeight, 25, 0, 0, 0);
        }
        const ButtonPictures::State state = ButtonPictures::StateFor(buttonHover != 0, buttonPressed != 0);
        button.UseTexture(ButtonPictures::PathOf(state), buttonPictures.Get(state, d, environment_.paths));
        plan.AddLayer(&button);
    } else {
        buttonEntryPending = 1;
    }

    if (drawInListedOrder) plan.DrawListed(d);
    else plan.Draw(d, frameView);

    d->EndScene();
    if (d->Present() != S_OK) d->Reset(&presentParameters);
    // Between this frame and the next: one band of a prefetched picture's texture.
    if (prefetch) prefetch->ContinueUploads(kPrefetchBandBytes);
}

// Moves the live quad only while the camera runs, so its slide pauses with the camera. Quads 1 and
// 2 are not advanced here, and layer 0 is skipped whatever its animating flag says.
void SceneEngine::AnimationTick() {
    if (!layers) return;
    if (cameraRunning == 1 && videoQuads[0]) videoQuads[0]->Advance();
    for (int i = 1; i < kLayerCount; ++i) {
        Layer& layer = LayerAt(i);
        if (layer.animating) layer.Advance();
    }
}
