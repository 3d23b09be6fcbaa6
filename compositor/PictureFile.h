// Textures from picture files named by script path texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "scene/FileIdentity.h"

class GraphicsDevice;
class HostPath;
class Texture;

// Largest picture file read (bytes); a larger file is not a picture this saver shows.
inline constexpr size_t kMaxPictureFileBytes = 256u * 1024u * 1024u;

// Reads the whole file that `paths` maps `path` onto. False when there is no such
// regular file, it cannot be read, or it is larger than kMaxPictureFileBytes.
bool ReadPictureFile(const HostPath* paths, const std::string& path, std::vector<uint8_t>* bytes);

// Reads the whole regular file at the host path `hostPath`, as ReadPictureFile does, and
// the identity of the file it read. Any thread.
bool ReadHostPictureFile(const std::string& hostPath, std::vector<uint8_t>* bytes, FileIdentity* identity);

// The texture of the picture file `path`; E_FAIL when the file cannot be read, else the
// device's result.
HRESULT CreateTextureFromPictureFile(GraphicsDevice* device, const HostPath* paths, const std::string& path,
                                     std::unique_ptr<Texture>* texture);
