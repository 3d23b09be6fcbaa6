// Picture textures made off the drawing thread. The loader has an EGL context of its
// own on the drawing context's display, sharing no objects with it (a shared context
// would make the drawing thread's calls wait while the loader makes storage). It makes
// and fills a texture there, waits on a fence for the work to finish and hands the
// storage over as an EGL image, which a texture of the drawing context takes as its own
// storage without copying. A picture texture the drawing side released is refilled for
// a later picture of the same size instead of making new storage.
//
// Threads: Create, BindToTexture and Recycle on the drawing thread with its context
// current; Load on any other thread (one at a time: the loader's context is made current
// for the call and released after it). Kept alive by its owner and by every image.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Picture;
class GlPictureLoader;

// A texture's storage made by the loader, as an EGL image. Destroying it frees the
// storage once no texture uses it any more. Any thread may hold or destroy it.
class GlLoaderImage {
public:
    ~GlLoaderImage();
    GlLoaderImage(const GlLoaderImage&) = delete;
    GlLoaderImage& operator=(const GlLoaderImage&) = delete;
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

private:
    friend class GlPictureLoader;
    GlLoaderImage() = default;
    std::shared_ptr<GlPictureLoader> loader_;
    void* image_ = nullptr;           // EGLImage
    unsigned int texture_ = 0;        // the loader context's texture holding the storage
    void* drawingDone_ = nullptr;     // EGLSync: the drawing side's last use is done
    uint32_t width_ = 0, height_ = 0;
};

class GlPictureLoader : public std::enable_shared_from_this<GlPictureLoader> {
public:
    // A loader on the display of the drawing context current on this thread. Null when
    // that context is no EGL context or EGL lacks what the loader needs; `*why` then
    // says what is missing. The loader's own context is made on first use.
    static std::shared_ptr<GlPictureLoader> Create(std::string* why);
    ~GlPictureLoader();
    GlPictureLoader(const GlPictureLoader&) = delete;
    GlPictureLoader& operator=(const GlPictureLoader&) = delete;

    // The storage of a texture holding `picture`, filled and finished. Not on the
    // drawing thread. Null when it cannot be made (the caller uploads the picture itself).
    std::unique_ptr<GlLoaderImage> Load(const Picture& picture);

    // Makes `image` the storage of the texture bound to GL_TEXTURE_2D. Drawing thread.
    bool BindToTexture(const GlLoaderImage& image);

    // Takes back an image whose textures on the drawing side are all deleted: its storage
    // is refilled for a later picture of its size once the drawing commands given so far
    // are done. Drawing thread.
    void Recycle(std::unique_ptr<GlLoaderImage> image);

    // Images kept for refilling (for tests and measurements).
    size_t PooledImages();

    // Pictures made, and how many of them refilled a recycled image (for tests).
    struct Counts {
        uint64_t loaded = 0;
        uint64_t refilled = 0;
    };
    Counts LoadCounts();

private:
    friend class GlLoaderImage;
    struct Egl;
    GlPictureLoader() = default;
    bool MakeContext();                    // with mutex_
    void DeleteLoaderTextures();           // with mutex_, the loader's context current
    void Destroy(GlLoaderImage& image);    // any thread

    std::unique_ptr<Egl> egl_;
    void* display_ = nullptr;         // EGLDisplay
    void* drawingContext_ = nullptr;  // EGLContext of the drawing thread
    void* config_ = nullptr;          // EGLConfig of the drawing context

    std::mutex mutex_;  // guards the members below
    void* context_ = nullptr;  // EGLContext of the loader, made on first use
    bool contextFailed_ = false;
    std::vector<std::unique_ptr<GlLoaderImage>> pool_;
    std::vector<unsigned int> texturesToDelete_;
    Counts counts_;
};
