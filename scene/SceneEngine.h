// The one central object of a running saver: the current scene script and its folder,
// the compositor's objects, the camera state, the music player and the due time of
// the next scene step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/WinTypes.h"
#include "scene/ScriptReader.h"
#include "scene/SceneEnvironment.h"

class MusicPlayer;

class SceneEngine {
public:
    // The top scene script, as the scripts' path texts spell it.
    static constexpr const char* kTopSceneScript =
        "C:\\WINDOWS\\system32\\LUMObrivanesrc\\scenescript.txt";

    explicit SceneEngine(SceneEnvironment environment);
    virtual ~SceneEngine();
    SceneEngine(const SceneEngine&) = delete;
    SceneEngine& operator=(const SceneEngine&) = delete;

    // The engine of this process, or null when none exists.
    static SceneEngine* Instance();

    // Rewrites `path` against `directory`: a leading "." drops the first two characters
    // and puts `directory` in front; a ':' as second character leaves an absolute path
    // alone; anything else gets `directory` in front.
    static void ResolvePath(const std::string& directory, std::string& path);

    const SceneEnvironment& Environment() const { return environment_; }

    // Fields, in their declared order.
    HWND hwnd = nullptr;
    std::string stillDirectory;
    int32_t layoutClass = 0;
    int32_t cameraRunning = 0;
    int32_t buttonEntryPending = 0;
    std::unique_ptr<MusicPlayer> musicPlayer;
    int32_t nextStepDue = 0;
    ScriptReader sceneReader;
    // The folder of the current scene script, ending in a backslash. Held without a
    // length limit: paths of any length resolve without being cut.
    std::string scriptDirectory;

private:
    SceneEnvironment environment_;
};
