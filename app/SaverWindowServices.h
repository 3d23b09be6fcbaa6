// The objects a saver window works with.
#pragma once

class EventLoop;
class MusicPlayerFactory;
class PowerPolicy;
class SceneEngineOperations;
class SettingsReader;
class WindowSystem;

// What the saver window works with; every object must outlive the window.
struct SaverWindowServices {
    WindowSystem& windows;
    EventLoop& loop;
    SceneEngineOperations& engine;
    PowerPolicy& power;
    SettingsReader& settings;
    MusicPlayerFactory& music;
};
