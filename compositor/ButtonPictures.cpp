/*
 * Loads each button picture from its file the first time its state is asked for and shares it
 * until Release; a State value is the index that PathOf, tried_ and pictures_ have in common.
 */
#include "compositor/ButtonPictures.h"

#include "compositor/PictureFile.h"
#include "platform/GraphicsDevice.h"

const std::string& ButtonPictures::PathOf(State state) {
    static const std::string kPaths[3] = {
        "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\normal.bmp",
        "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\over.bmp",
        "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\push.bmp",
    };
    return kPaths[state];
}

ButtonPictures::State ButtonPictures::StateFor(bool hover, bool pressed) {
    if (pressed) return kPush;
    if (hover) return kOver;
    return kNormal;
}

std::shared_ptr<Texture> ButtonPictures::Get(State state, GraphicsDevice* device, const HostPath* paths) {
    if (!tried_[state]) {
        tried_[state] = true;
        std::unique_ptr<Texture> loaded;
        if (SUCCEEDED(CreateTextureFromPictureFile(device, paths, PathOf(state), &loaded)))
            pictures_[state] = std::move(loaded);
    }
    return pictures_[state];
}

// Pointers that Get handed out keep their textures alive; clearing tried_ lets the next Get load
// again.
void ButtonPictures::Release() {
    for (auto& picture : pictures_) picture.reset();
    tried_ = {};
}
