#include "compositor/PictureFile.h"

#include <cstdio>

#include "platform/GraphicsDevice.h"
#include "scene/HostPath.h"

bool ReadPictureFile(const HostPath* paths, const std::string& path, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (!paths) return false;
    std::FILE* file = paths->OpenForReading(path);
    if (!file) return false;
    bool ok = true;
    uint8_t chunk[65536];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n == 0) {
            ok = !std::ferror(file);
            break;
        }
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

HRESULT CreateTextureFromPictureFile(GraphicsDevice* device, const HostPath* paths, const std::string& path,
                                     std::unique_ptr<Texture>* texture) {
    texture->reset();
    if (!device) return E_FAIL;
    std::vector<uint8_t> bytes;
    if (!ReadPictureFile(paths, path, &bytes)) return E_FAIL;
    return device->CreateTextureFromFileInMemory(bytes.data(), bytes.size(), texture);
}
