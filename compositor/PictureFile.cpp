/*
 * Reads picture files whole into memory, up to a size limit, and has the device make textures of
 * them. The two readers differ only in how they open the file; one shared loop reads and closes
 * it. A failed read leaves the byte buffer empty.
 */
#include "compositor/PictureFile.h"

#include <cstdio>

#include "platform/GraphicsDevice.h"
#include "scene/HostPath.h"

namespace {

// Reads all of `file` (and closes it); false, with `bytes` empty, on a read error or when
// it is larger than kMaxPictureFileBytes.
bool ReadAll(std::FILE* file, std::vector<uint8_t>* bytes) {
    bytes->clear();
    // A failed open arrives here as null, so the callers pass its result on unchecked.
    if (!file) return false;
    bool ok = true;
    uint8_t chunk[65536];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n == 0) {
            // fread gives 0 both at the end and on an error; ferror tells them apart. An empty
            // file thus succeeds with no bytes.
            ok = !std::ferror(file);
            break;
        }
        // Checked before appending, so the buffer never holds more than the limit; a file of
        // exactly 268435456 bytes is still accepted.
        if (bytes->size() + n > kMaxPictureFileBytes) {
            ok = false;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + n);
    }
    std::fclose(file);
    if (!ok) bytes->clear();
    return ok;
}

}  // namespace

bool ReadPictureFile(const HostPath* paths, const std::string& path, std::vector<uint8_t>* bytes) {
    bytes->clear();
    return paths && ReadAll(paths->OpenForReading(path), bytes);
}

bool ReadHostPictureFile(const std::string& hostPath, std::vector<uint8_t>* bytes, FileIdentity* identity) {
    bytes->clear();
    return ReadAll(HostPath::OpenRegularFile(hostPath, identity), bytes);
}

HRESULT CreateTextureFromPictureFile(GraphicsDevice* device, const HostPath* paths, const std::string& path,
                                     std::unique_ptr<Texture>* texture) {
    texture->reset();
    if (!device) return E_FAIL;
    std::vector<uint8_t> bytes;
    if (!ReadPictureFile(paths, path, &bytes)) return E_FAIL;
    return device->CreateTextureFromFileInMemory(bytes.data(), bytes.size(), texture);
}
