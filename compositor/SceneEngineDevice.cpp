// The compositor's set-up: device, fixed pipeline state, layer table, video quads, view.
#include <cmath>
#include <numbers>

#include "capture/CameraCapture.h"
#include "compositor/PicturePrefetch.h"
#include "compositor/PipelineState.h"
#include "scene/SceneEngine.h"

namespace {

constexpr const char* kWhitePicture = "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\white.jpg";

// SetupView uses cameraDistance as the z of the eye and buttonX as both start and end x of the
// button.
struct ViewPlace {
    float cameraDistance;
    float buttonX;
};

ViewPlace ViewPlaceFor(int32_t layoutClass) {
    switch (layoutClass) {
        case 0: return {250, 85};
        case 1: return {205, 95};
        case 2: return {200, 90};
        case 4: return {264, 95};
        default: return {248, 90};
    }
}

}  // namespace

// Works in dependency order: the device first, since pictures, camera capture and prefetch all
// take it, then the layers, then the quads whose texture holders the capture is given. A failure
// up to device creation returns before layers is allocated, and SetupView and RenderFrame refuse
// to work without a device and layers.
HRESULT SceneEngine::InitDevice(HWND window) {
    hwnd = window;
    GraphicsSystem* graphics = environment_.graphics;
    if (graphics) direct3D = graphics->Create(D3D_SDK_VERSION);
    if (!direct3D) return E_FAIL;

    D3DDISPLAYMODE displayMode;
    HRESULT hr = direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode);
    if (FAILED(hr)) return hr;

    // Kept as a member because RenderFrame hands the same parameters to Reset when Present fails.
    // A windowed device takes the desktop's format for its back buffer, and width and height 0
    // take the size of the window's client area.
    presentParameters = D3DPRESENT_PARAMETERS{};
    presentParameters.BackBufferWidth = 0;
    presentParameters.BackBufferHeight = 0;
    presentParameters.BackBufferFormat = displayMode.Format;
    presentParameters.BackBufferCount = 0;
    presentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    presentParameters.SwapEffect = D3DSWAPEFFECT_FLIP;
    presentParameters.hDeviceWindow = nullptr;
    presentParameters.Windowed = TRUE;
    presentParameters.EnableAutoDepthStencil = TRUE;
    presentParameters.AutoDepthStencilFormat = D3DFMT_D16;
    presentParameters.Flags = 0;
    presentParameters.FullScreen_RefreshRateInHz = 0;
    presentParameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    // Both attempts need the multithreaded flag, because the streaming thread writes video
    // textures while the main thread draws.
    hr = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &presentParameters,
                                &device);
    if (FAILED(hr) || !device) {
        device.reset();
        hr = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                    &presentParameters, &device);
        if (FAILED(hr) || !device) {
            device.reset();
            // A call that reports success but hands out no device becomes E_FAIL, so S_OK from
            // InitDevice means device is set.
            return FAILED(hr) ? hr : E_FAIL;
        }
    }

    // The pipeline state, set once for the life of the device.
    for (const PipelineSetting& setting : kPipelineState) {
        if (setting.stage)
            device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(setting.state), setting.value);
        else
            device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(setting.state), setting.value);
    }
    device->SetVertexShader(kLayerVertexFormat);

    layers = std::make_unique<Layer[]>(kLayerCount);

    const HostPath* paths = environment_.paths;
    Layer& button = LayerAt(kButtonLayer);
    button.UseTexture(ButtonPictures::PathOf(ButtonPictures::kNormal),
                      buttonPictures.Get(ButtonPictures::kNormal, device.get(), paths));
    button.SetStartValues(0, 0, 5, 255, 255, 255, 0);
    button.SetEndValues(255, 255, 255, 0, 255, 25.4f, 5.4f);
    button.SetMotion(100, -60, 100, -60, 0.02f, 15, 7.5f, 25, 0, 0, 0);
    // Makes the first frame with a visible pointer run the button's entry in RenderFrame, which
    // replaces the values and motion set above.
    buttonEntryPending = 1;

    Layer& topBar = LayerAt(kTopBarLayer);
    topBar.LoadTexture(device.get(), kWhitePicture, paths);
    topBar.SetMotion(0, 93.5f, 0, 93.5f, 0, 280, 30, 26, 0, 0, 0);
    Layer& bottomBar = LayerAt(kBottomBarLayer);
    bottomBar.LoadTexture(device.get(), kWhitePicture, paths);
    bottomBar.SetMotion(0, -93, 0, -93, 0, 280, 30, 27, 0, 0, 0);

    for (int i = 0; i < kVideoQuadCount; ++i) videoQuads[static_cast<size_t>(i)] = std::make_unique<VideoQuad>(i, VideoTextureBusy);

    CameraCaptureEnvironment camera;
    camera.system = environment_.capture;
    camera.settings = environment_.cameraSettings;
    camera.camera = environment_.camera;
    camera.textures.device = device.get();
    // The list holds addresses of the quads' own texture holders, in quad order, so entry 0 is the
    // live picture. The quads must exist before this point and stay in place while the capture
    // uses the list.
    for (auto& quad : videoQuads) camera.textures.textures.push_back(&quad->videoTexture);
    camera.textures.busy = VideoTextureBusy;
    camera.report = environment_.report;
    cameraCapture = std::make_unique<CameraCapture>(static_cast<int16_t>(kVideoQuadCount), std::move(camera));
    if (environment_.prefetchPictures) prefetch = std::make_unique<PicturePrefetch>(device.get());
    return S_OK;
}

// frameView is emptied first and filled only after all three transforms have been accepted, so a
// failed call leaves no view of an earlier layout behind. layoutClass is stored even when the call
// fails.
HRESULT SceneEngine::SetupView(int32_t newLayoutClass) {
    layoutClass = newLayoutClass;
    frameView = FrameView{};
    if (!device || !layers) return E_FAIL;

    D3DMATRIX world;
    MatrixRotationX(&world, 0.0f);
    HRESULT hr = device->SetTransform(D3DTS_WORLD, world);
    if (FAILED(hr)) return hr;

    const ViewPlace place = ViewPlaceFor(layoutClass);
    LayerAt(kButtonLayer).SetMotion(place.buttonX, -60, place.buttonX, -60, 0.02f, 22.5f, 11.25f, 25, 0, 0, 0);

    // The eye sits on the positive z axis and looks at the origin, so x grows to the right and a
    // larger z is nearer. With the 45 degree vertical field of view below, class 0 shows 250 x
    // tan(22.5 degrees), about 103.6 units, above and below the centre at z 0.
    const float eye[3] = {0, 0, place.cameraDistance};
    const float at[3] = {0, 0, 0};
    const float up[3] = {0, 1, 0};
    D3DMATRIX view;
    MatrixLookAtRH(&view, eye, at, up);
    hr = device->SetTransform(D3DTS_VIEW, view);
    if (FAILED(hr)) return hr;

    RECT client;
    if (environment_.graphics) environment_.graphics->GetClientRect(hwnd, &client);
    const float aspect = static_cast<float>(static_cast<double>(client.right) / static_cast<double>(client.bottom));
    D3DMATRIX projection;
    MatrixPerspectiveFovRH(&projection, std::numbers::pi_v<float> / 4.0f, aspect, 10.0f, 1000.0f);
    hr = device->SetTransform(D3DTS_PROJECTION, projection);
    if (FAILED(hr)) return hr;
    frameView = FrameView::Of(world, view, projection, client.right, client.bottom);
    return S_OK;
}

// Needs the quads from InitDevice. All buffers are created before any geometry is written, so a
// failure on one quad returns with no rectangle set; buffers already made for earlier quads stay.
HRESULT SceneEngine::PrepareVideoQuads() {
    if (!device) return E_FAIL;
    for (auto& quad : videoQuads) {
        if (!quad) return E_FAIL;
        const HRESULT hr = device->CreateVertexBuffer(VideoQuad::kBufferBytes, 0, kLayerVertexFormat, D3DPOOL_DEFAULT,
                                                      &quad->vertexBuffer);
        if (FAILED(hr) || !quad->vertexBuffer) {
            quad->vertexBuffer.reset();
            return E_FAIL;
        }
    }
    // Comes before SetMotion, which reads a start coordinate that is not given from the vertices
    // filled here.
    for (auto& quad : videoQuads) quad->ResetGeometry();
    // The live quad travels from x -50 to 10 in steps of a hundredth, so at t 0.5 its centre is at
    // x -20. The other two start and end at x 40.
    videoQuads[0]->SetMotion(-50, 0, 10, 0, 0.01f, 0, 0, 0, 0, 0, 0);
    videoQuads[1]->SetMotion(40, 0, 40, 0, 0.01f, 0, 0, 0, 0, 0, 0);
    videoQuads[2]->SetMotion(40, 0, 40, 0, 0.01f, 0, 0, 0, 0, 0, 0);
    return S_OK;
}
