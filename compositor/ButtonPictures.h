// The on-screen button's three pictures (at rest, under the pointer, pressed), each
// decoded once and kept, so that every frame can show the picture of the current state.
#pragma once

#include <array>
#include <memory>
#include <string>

class GraphicsDevice;
class HostPath;
class Texture;

class ButtonPictures {
public:
    enum State { kNormal = 0, kOver = 1, kPush = 2 };

    // The script path text of each state's picture file.
    static const std::string& PathOf(State state);
    // The state that the pointer flags choose: pressed wins over hover.
    static State StateFor(bool hover, bool pressed);

    // The picture of `state`, loaded on first use; null when its file cannot be read (it
    // is not tried again).
    std::shared_ptr<Texture> Get(State state, GraphicsDevice* device, const HostPath* paths);
    // Drops the pictures (before the device goes).
    void Release();

private:
    std::array<std::shared_ptr<Texture>, 3> pictures_;
    std::array<bool, 3> tried_{};
};
