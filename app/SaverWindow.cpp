#include "app/SaverWindow.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "app/PowerPolicy.h"
#include "app/SceneEngineOperations.h"
#include "app/ScreenLayout.h"
#include "app/SettingsReader.h"
#include "music/MusicPlayer.h"
#include "music/MusicPlayerFactory.h"
#include "platform/WindowSystem.h"

namespace {

// Seconds as whole milliseconds, truncated toward zero and held to the 32-bit range
// (a value that is no number counts as 0).
int64_t TruncatedMilliseconds(double seconds) {
    const double ms = std::trunc(seconds * 1000.0);
    if (std::isnan(ms)) return 0;
    if (ms <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int64_t>(ms);
}

// The scene clock of `ticks` animation ticks: a 32-bit product widened to 64 bits.
double SceneClock(float ticks) { return static_cast<double>(ticks * 0.05f); }

}  // namespace

SaverWindow::SaverWindow(SaverApp& app, const SaverWindowServices& services)
    : app_(app),
      windows_(services.windows),
      loop_(services.loop),
      engine_(services.engine),
      power_(services.power),
      settings_(services.settings),
      music_(services.music) {}

SaverWindow::~SaverWindow() {
    if (hwnd_) DestroyWindow();
}

BOOL SaverWindow::StartSaver() {
    int32_t width = 0, height = 0;
    windows_.GetScreenSize(width, height);
    DefaultButtonPlace(width, height, buttonX, buttonY);

    // The pointer is hidden before the window appears.
    windows_.HidePointer();
    hwnd_ = windows_.CreateSaverWindow(kTitle, width, height);
    if (!hwnd_) return FALSE;
    loop_.Register(hwnd_, this);

    SetTimer(ANIMATION_TIMER, kAnimationPeriod);
    SetTimer(FRAME_TIMER, kFramePeriod);
    tickCount = 0.0f;

    engine_.CreateEngine();
    if (engine_.InitDevice(hwnd_) != S_OK) {
        PostClose();
        return FALSE;
    }
    engine_.StartCamera();
    ApplyScreenLayout();
    if (engine_.LoadSceneScript(layoutClass) == E_FAIL) PostClose();
    // A negative due time reads as a huge period, which the timer holds to its longest.
    // A first block with a negative wait is due at once, as the sequencer treats every
    // block due before the scene time.
    const int32_t firstDue = engine_.NextStepDue();
    SetTimer(SCENE_TIMER, firstDue > 0 ? static_cast<uint32_t>(firstDue) : 0u);
    SetTimer(IDLE_TIMER, kIdlePeriod);

    int32_t action = 0;
    const int32_t delay = power_.GetStandbyDelay(action);
    powerAction = action;
    if (action == PowerPolicy::kActionSleep) SetTimer(STANDBY_TIMER, static_cast<uint32_t>(delay));
    else if (action == PowerPolicy::kActionHibernate) SetTimer(HIBERNATE_TIMER, static_cast<uint32_t>(delay));

    windows_.GetScreenSize(width, height);
    windows_.SetTopMost(hwnd_, 0, 0, width, height);

    settings_.Open();
    musicEnabled = static_cast<BOOL>(settings_.ReadValue(kMusicSetting, 1));
    // The player is made and held by the engine now; its file is opened (building the
    // graph and prerolling it, tens of milliseconds) once the first frame is on the
    // screen, as nothing of it shows in that frame.
    if (musicEnabled) musicOpenPending_ = engine_.AdoptMusicPlayer(music_.CreateMusicPlayer()) != nullptr;
    settings_.Close();
    return TRUE;
}

void SaverWindow::ApplyScreenLayout() {
    int32_t width = 0, height = 0;
    windows_.GetScreenSize(width, height);
    const ScreenLayout layout = ComputeScreenLayout(width, height, buttonX, buttonY);
    screenWidth = layout.screenWidth;
    screenHeight = layout.screenHeight;
    layoutClass = layout.layoutClass;
    buttonX = layout.buttonX;
    buttonY = layout.buttonY;
}

void SaverWindow::RenderRequestedFrame() {
    if (!renderRequested || !engine_.EngineExists()) return;
    engine_.RenderFrame(pointerVisible, buttonHover, buttonPressed);
    renderRequested = 0;
    MusicPlayer* player = engine_.GetMusicPlayer();
    if (player && musicOpenPending_) {
        player->Open(kMusicFile);
        player->SetVolume(kMusicVolume);
    }
    musicOpenPending_ = false;
    if (player) player->Poll();
}

LRESULT SaverWindow::WindowProc(const Message& m) {
    switch (m.message) {
    case WM_ACTIVATE:
        if (LOWORD(m.wParam) == WA_INACTIVE) PostClose();
        return Default(m);
    case WM_ACTIVATEAPP:
        if (!m.wParam) PostClose();
        return Default(m);
    case WM_KILLFOCUS:
        Default(m);
        PostClose();
        return 0;
    case WM_KEYDOWN:
        if (m.wParam == VK_ESCAPE) PostClose();
        ShowPointer();
        return Default(m);
    case WM_LBUTTONDOWN:
        if (InClickBox(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam))) buttonPressed = 1;
        else ShowPointer();
        return Default(m);
    case WM_LBUTTONUP:
        if (InClickBox(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam))) PostClose();
        else buttonPressed = 0;
        return Default(m);
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        ShowPointer();
        return Default(m);
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
        return Default(m);
    case WM_SYSCOMMAND:
        // Neither a new saver start nor the close command acts; the value is compared
        // whole.
        if (m.wParam == SC_SCREENSAVE || m.wParam == SC_CLOSE) return 0;
        return Default(m);
    case WM_QUERYENDSESSION:
        if (!Default(m)) return FALSE;
        PostClose();
        return TRUE;
    case WM_POWERBROADCAST:
        if (m.wParam == PBT_APMQUERYSUSPEND || m.wParam == PBT_APMQUERYSTANDBY || m.wParam == PBT_APMSUSPEND ||
            m.wParam == PBT_APMSTANDBY)
            PostClose();
        // A suspend or standby query is never denied.
        return TRUE;
    case WM_DISPLAYCHANGE:
        PostClose();
        return TRUE;
    case WM_WINDOWPOSCHANGING: {
        Default(m);
        const int32_t cx = m.windowPos.cx, cy = m.windowPos.cy;
        if ((cx < screenWidth && cy < screenHeight) || (cx > screenWidth && cy > screenHeight)) PostClose();
        return 0;
    }
    case WM_TIMER:
        OnTimer(static_cast<UINT>(m.wParam));
        return Default(m);
    case WM_DESTROY:
        OnDestroy(m);
        return 0;
    default:
        // WM_SYSKEYDOWN (keys with Alt), WM_PAINT, WM_CLOSE and everything else.
        return Default(m);
    }
}

LRESULT SaverWindow::Default(const Message& m) {
    if (m.message == WM_CLOSE) {
        DestroyWindow();
        return 0;
    }
    return windows_.DefaultProcessing(m);
}

void SaverWindow::DestroyWindow() {
    if (!hwnd_ || destroying_) return;
    destroying_ = true;
    const HWND hwnd = hwnd_;
    Message destroy;
    destroy.hwnd = hwnd;
    destroy.message = WM_DESTROY;
    WindowProc(destroy);
    // The timers that are still set (frame and pointer) end with the window; messages
    // still queued for it are dropped.
    loop_.Unregister(hwnd);
    windows_.DestroyWindow(hwnd);
    hwnd_ = nullptr;
    destroying_ = false;
}

void SaverWindow::PostClose() {
    if (hwnd_) loop_.PostMessage(hwnd_, WM_CLOSE, 0, 0);
}

void SaverWindow::SetTimer(UINT id, uint32_t periodMs) {
    if (hwnd_) loop_.Timers().Set(hwnd_, id, periodMs);
}

void SaverWindow::KillTimer(UINT id) {
    if (hwnd_) loop_.Timers().Kill(hwnd_, id);
}

void SaverWindow::ShowPointer() {
    if (!pointerVisible) {
        pointerVisible = 1;
        windows_.ShowArrowPointer();
    }
    // Every call restarts the ten seconds after which the pointer hides again.
    SetTimer(POINTER_TIMER, kPointerPeriod);
}

bool SaverWindow::InClickBox(int32_t x, int32_t y) const {
    return x >= buttonX - kClickHalfWidth && x <= buttonX + kClickHalfWidth && y >= buttonY - kClickHalfHeight &&
           y <= buttonY + kClickHalfHeight;
}

bool SaverWindow::InHoverBox(int32_t x, int32_t y) const {
    const int32_t h = static_cast<int32_t>(std::trunc(static_cast<double>(screenWidth) * 0.08));
    const int32_t v = static_cast<int32_t>(std::trunc(static_cast<double>(screenHeight) * 0.03));
    return x >= buttonX - h && x <= buttonX + h && y >= buttonY - v && y <= buttonY + v;
}

void SaverWindow::OnMouseMove(int32_t x, int32_t y) {
    if (lastMouseX == -1 && lastMouseY == -1) {
        // The first movement after the window appears only sets the reference point.
        lastMouseX = x;
        lastMouseY = y;
        return;
    }
    if (x == lastMouseX && y == lastMouseY) return;
    ShowPointer();
    lastMouseX = x;
    lastMouseY = y;
    buttonHover = InHoverBox(x, y) ? 1 : 0;
}

void SaverWindow::OnTimer(UINT id) {
    if (id == 0 || !engine_.EngineExists()) return;
    switch (id) {
    case FRAME_TIMER:
        if (!renderRequested) renderRequested = 1;
        break;
    case ANIMATION_TIMER:
        tickCount += 1.0f;
        if (!(tickCount < FLT_MAX)) tickCount = 0.0f;
        engine_.AnimationTick();
        break;
    case SCENE_TIMER:
        OnSceneTimer();
        break;
    case POINTER_TIMER:
        KillTimer(POINTER_TIMER);
        windows_.HidePointer();
        pointerVisible = 0;
        break;
    case STANDBY_TIMER:
    case HIBERNATE_TIMER:
        OnPowerTimer(id);
        break;
    default:
        // IDLE_TIMER only wakes the loop for an idle pass.
        break;
    }
}

void SaverWindow::OnPowerTimer(UINT id) {
    MusicPlayer* player = musicEnabled ? engine_.GetMusicPlayer() : nullptr;
    if (player) player->Stop();
    if (!power_.IsSystemRequired()) {
        KillTimer(id);
        standbyRequested = 1;
        // Destroyed directly, not closed: the shut-down keeps the power action.
        DestroyWindow();
        return;
    }
    if (player) player->Run();
}

void SaverWindow::OnSceneTimer() {
    KillTimer(SCENE_TIMER);
    sceneTime = SceneClock(tickCount);
    engine_.AdvanceScenes(sceneTime);
    // A switch to another scene script sets the scene time to 0: the clock starts over.
    if (sceneTime != SceneClock(tickCount) && sceneTime == 0.0) tickCount = 0.0f;
    const int64_t elapse = static_cast<int64_t>(engine_.NextStepDue()) - TruncatedMilliseconds(sceneTime);
    // Nothing more due (the end of the show): the timer stays off.
    if (elapse > 0) SetTimer(SCENE_TIMER, static_cast<uint32_t>(elapse));
}

void SaverWindow::OnDestroy(const Message& m) {
    KillTimer(ANIMATION_TIMER);
    KillTimer(SCENE_TIMER);
    KillTimer(STANDBY_TIMER);
    KillTimer(HIBERNATE_TIMER);
    // Only the power timer's own ending keeps the power action for the exit.
    if (!standbyRequested) {
        powerAction = 0;
        app_.SetPowerAction(powerAction);
    }
    renderRequested = 0;
    KillTimer(IDLE_TIMER);
    if (engine_.EngineExists() && engine_.CameraRunning()) {
        engine_.StopCapture();
        for (int i = 0; i < 3; ++i) engine_.ReleaseCameraTexture(i);
    }
    engine_.DeleteEngine();
    loop_.PostQuitMessage(0);
    Default(m);
}
