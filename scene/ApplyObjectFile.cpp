// Object files: each object block with "set" becomes the set-up of one layer, or moves
// the live camera picture.
#include <cmath>
#include <cstdio>

#include <algorithm>
#include <map>

#include "compositor/PicturePrefetch.h"
#include "scene/HostPath.h"
#include "scene/SceneEngine.h"
#include "scene/ScriptNumber.h"

namespace {

// These texts serve as picture paths of layers, so they also take part in the comparison that
// decides whether a layer needs a new picture.
constexpr const char* kLivePlaceholder = "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\live.bmp";
constexpr const char* kTape6Placeholder = "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\tape6.bmp";
constexpr const char* kTape9Placeholder = "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\tape9.bmp";
constexpr const char* kTape12Placeholder = "C:\\WINDOWS\\SYSTEM32\\LUMObrivanesrc\\tape12.bmp";

// Per-tick step of the interpolation for an animation of `time` seconds at 20 ticks
// a second; 0 for no animation.
float StepFor(double time) { return time != 0.0 ? NarrowToFloat(1.0 / (time * 20.0)) : 0.0f; }

}  // namespace

// Resets the reader before each block, so nothing is carried over by accident, and hands each
// parsed block to ApplyObject. A block that does not parse as an object is passed over; the loop
// ends when the script is exhausted, ApplyObject returns false or kMaxObjectBlocks is reached.
// Layers set up before such an end stay changed.
void SceneEngine::ApplyObjectFile(std::string name, float offsetX, float offsetY, float effect) {
    if (!layers) return;
    ScriptReader reader(environment_.paths);
    if (!reader.Open(name)) {
        ReportUnused("object file", name);
        return;
    }
    for (int block = 0; block < kMaxObjectBlocks; ++block) {
        if (effect == ScriptReader::kChange) reader.ResetToKeep();
        else reader.ResetToDefaults();
        bool exhausted = true;
        if (reader.ParseObjectBlock(exhausted) && !ApplyObject(reader, offsetX, offsetY, effect)) return;
        if (exhausted) return;
    }
}

bool SceneEngine::ApplyObject(ScriptReader& r, float offsetX, float offsetY, float effect) {
    // A layer outside the table (30 or more, not given in a change scene, or negative)
    // abandons the rest of the file.
    if (!(r.layer < static_cast<float>(kLayerCount))) return false;
    const int32_t index = TruncToInt32(r.layer);
    if (index < 0) return false;
    Layer& layer = layers[static_cast<size_t>(index)];

    // A time of 2.5 seconds gives 1 / (2.5 * 20) = 0.02 per tick, so 50 steps add up to 1.
    const float step = StepFor(r.time);
    std::string path;
    if (effect == ScriptReader::kMovie) {
        layer.video = cameraRunning;
        layer.tapeSelector = r.tape;
        // Tape 2 selects tape9 and tape 3 selects tape12; any other number falls back to tape6.
        path = r.tape == 2.0f ? kTape9Placeholder : r.tape == 3.0f ? kTape12Placeholder : kTape6Placeholder;
    } else if (effect == ScriptReader::kCamera && cameraRunning == 1) {
        // The live picture moves instead; its layer number is only its depth.
        VideoQuad& live = *videoQuads[0];
        live.visible = 1;
        live.SetStartValues(r.salpha, r.wait, NarrowToFloat(r.time), r.sred, r.sgreen, r.sblue, r.srot);
        live.SetEndValues(r.ered, r.egreen, r.eblue, r.erot, r.ealpha, r.ewidth, r.eheight);
        // The offsets are added to the coordinates here and passed as 0 at the end; a layer gets
        // them as separate arguments instead. Adding them in both places would shift the picture
        // twice.
        live.SetMotion(r.sx + offsetX, r.sy + offsetY, r.ex + offsetX, r.ey + offsetY, step, r.swidth, r.sheight,
                       r.layer, 0, 0.0f, 0.0f);
        // Ends the file: with the camera running, only the first object block takes effect, and
        // the layer table stays untouched.
        return false;
    } else if (effect == ScriptReader::kCamera) {
        path = kLivePlaceholder;
    } else {
        if (!r.nameGiven) {
            path = kTape6Placeholder;
        } else {
            // Rewrites the reader's name in place, so the comparison with layer.filePath below
            // sees the full path text and not the script's short form.
            ResolvePath(scriptDirectory, r.name);
            path = r.name;
        }
        layer.video = 0;
        layer.stillNumber = r.still;
    }

    layer.animating = 1;
    if (layer.stillNumber >= 0.0f) {
        // Stills are reloaded every time: "\Still_<n+1>.bmp" under the still folder.
        char file[32];
        // Still 0 gives "\Still_1.bmp". The addition is done in 64 bits because 2147483647 + 1
        // would overflow an int; the longest result, with an 11-character number, needs 23 of the
        // 32 bytes.
        std::snprintf(file, sizeof file, "%s%d.bmp", "\\Still_",
                      static_cast<int>(static_cast<int64_t>(TruncToInt32(layer.stillNumber)) + 1));
        layer.LoadTexture(device.get(), stillDirectory + file, environment_.paths);
        if (!layer.texture) ReportUnused("still picture", layer.filePath);
    } else if (layer.filePath != path) {
        LoadLayerPicture(layer, path);
        if (!layer.texture) ReportUnused("picture", path);
    }

    layer.SetStartValues(r.salpha, r.wait, NarrowToFloat(r.time), r.sred, r.sgreen, r.sblue, r.srot);
    layer.SetEndValues(r.ered, r.egreen, r.eblue, r.erot, r.ealpha, r.ewidth, r.eheight);
    layer.SetMotion(r.sx, r.sy, r.ex, r.ey, step, r.swidth, r.sheight, r.layer, TruncToInt32(effect), offsetX, offsetY);
    // Also reached when the picture could not be loaded: the failure is reported, and the file's
    // remaining objects are still applied.
    return true;
}

void SceneEngine::LoadLayerPicture(Layer& layer, const std::string& path) {
    // Holds is asked first because Map may have to search folders on disk. When Take returns null,
    // control falls through to the ordinary load.
    if (prefetch && environment_.paths && prefetch->Holds(path)) {
        if (std::unique_ptr<Texture> ready = prefetch->Take(path, environment_.paths->Map(path))) {
            layer.UseTexture(path, std::move(ready));
            return;
        }
    }
    layer.LoadTexture(device.get(), path, environment_.paths);
}

void SceneEngine::PrefetchPendingBlock() {
    if (!prefetch || sequenceSteps_ == prefetchedStep_) return;
    // Recorded before the work starts, so a block whose file cannot be opened is not tried again
    // until the sequencer moves on. The initial UINT64_MAX differs from step 0, which lets the
    // first block through.
    prefetchedStep_ = sequenceSteps_;
    std::vector<PicturePrefetch::Request> requests;
    const float effect = sceneReader.effect;
    ScriptReader reader(environment_.paths);
    // A copy is resolved because the pending block still needs its own name unchanged when it is
    // applied.
    std::string name = sceneReader.name;
    ResolvePath(scriptDirectory, name);
    // The pictures ApplyObjectFile would load for the pending block, read the same way:
    // named by "source" in a photo or change scene, not a still, not already the
    // picture its layer (as the file's earlier objects leave it) shows.
    if (layers && environment_.paths && !PendingIsSwitch() && effect != ScriptReader::kMovie &&
        effect != ScriptReader::kCamera && reader.Open(name)) {
        // Layer pictures as they would be after the blocks read so far, since the real table must
        // not change yet. If layer 3 shows a.bmp and the file sets it to b.bmp and then a.bmp,
        // both are requested: the second comparison is against b.bmp, not against the table.
        std::map<int32_t, std::string> shown;
        for (int block = 0; block < kMaxObjectBlocks; ++block) {
            if (effect == ScriptReader::kChange) reader.ResetToKeep();
            else reader.ResetToDefaults();
            bool exhausted = true;
            if (reader.ParseObjectBlock(exhausted)) {
                if (!(reader.layer < static_cast<float>(kLayerCount))) break;
                const int32_t index = TruncToInt32(reader.layer);
                if (index < 0) break;
                if (reader.nameGiven) {
                    ResolvePath(scriptDirectory, reader.name);
                    const std::string& path = reader.name;
                    const auto known = shown.find(index);
                    const std::string& current =
                        known != shown.end() ? known->second : layers[static_cast<size_t>(index)].filePath;
                    // Two layers may name the same picture; one request per path is enough.
                    const bool listed = std::any_of(requests.begin(), requests.end(),
                                                    [&](const PicturePrefetch::Request& r) { return r.pathText == path; });
                    if (reader.still < 0.0f && current != path && !listed) {
                        std::string host = environment_.paths->Map(path);
                        if (!host.empty()) requests.push_back({path, std::move(host)});
                    }
                    // Stores a copy, as the next block overwrites reader.name. After a still, the
                    // layer counts as showing no named picture, so a later name on it is
                    // requested.
                    shown[index] = reader.still < 0.0f ? path : std::string();
                }
            }
            if (exhausted) break;
        }
    }
    // Also called with an empty list, for instance for a movie or camera block or when the object
    // file does not open.
    prefetch->Replace(std::move(requests));
}
