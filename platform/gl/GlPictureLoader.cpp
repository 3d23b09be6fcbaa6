/*
 * Fills textures on a second EGL context away from the drawing thread and hands their storage over
 * as EGL images, since the two contexts share no objects. Load uploads or refills a texture, waits
 * until the GL has finished and returns the image; the drawing side attaches it with BindToTexture
 * and gives it back through Recycle, fenced, for a later Load. The mutex guards the pool, the
 * counts, the use of the loader's context and the texture names waiting for deletion there. Images
 * handed out hold the loader alive, pooled ones do not.
 */
#include "platform/gl/GlPictureLoader.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL_opengl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "platform/image/Picture.h"

namespace {

// Recycled images kept at most: enough for a show that changes one picture at a time.
constexpr size_t kMaxPooled = 2;

// Finds a whole word in a space-separated list. In "EGL_KHR_image_base EGL_KHR_image" the word
// "EGL_KHR_image" first matches at 0, where '_' follows, and is rejected; the search goes on from
// 1 and accepts the match at 19. A null list holds no words.
bool HasWord(const char* list, const char* word) {
    if (!list) return false;
    const size_t length = std::strlen(word);
    for (const char* at = std::strstr(list, word); at; at = std::strstr(at + 1, word))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

}  // namespace

// The EGL and GL entry points the loader calls. EGL comes from the library SDL already
// loaded for the drawing context; nothing is linked or loaded for it.
struct GlPictureLoader::Egl {
    // Found with dlsym; the other pointers are looked up through it, so it must be set before Get
    // is called.
    PFNEGLGETPROCADDRESSPROC getProcAddress = nullptr;
    PFNEGLGETCURRENTDISPLAYPROC getCurrentDisplay = nullptr;
    PFNEGLGETCURRENTCONTEXTPROC getCurrentContext = nullptr;
    PFNEGLQUERYSTRINGPROC queryString = nullptr;
    PFNEGLQUERYCONTEXTPROC queryContext = nullptr;
    PFNEGLCHOOSECONFIGPROC chooseConfig = nullptr;
    PFNEGLBINDAPIPROC bindApi = nullptr;
    PFNEGLCREATECONTEXTPROC createContext = nullptr;
    PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;
    PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
    PFNEGLCREATEIMAGEKHRPROC createImage = nullptr;
    PFNEGLDESTROYIMAGEKHRPROC destroyImage = nullptr;
    PFNEGLCREATESYNCKHRPROC createSync = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC clientWaitSync = nullptr;
    // GL through the dispatch of whichever context is current on the calling thread.
    void (*genTextures)(GLsizei, GLuint*) = nullptr;
    void (*deleteTextures)(GLsizei, const GLuint*) = nullptr;
    void (*bindTexture)(GLenum, GLuint) = nullptr;
    void (*texImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
    void (*texSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) = nullptr;
    void (*texParameteri)(GLenum, GLenum, GLint) = nullptr;
    void (*pixelStorei)(GLenum, GLint) = nullptr;
    void (*flush)() = nullptr;
    GLenum (*getError)() = nullptr;
    void (*imageTargetTexture2D)(GLenum, void*) = nullptr;  // glEGLImageTargetTexture2DOES

    template <typename F>
    bool Get(F* function, const char* name) {
        *function = reinterpret_cast<F>(getProcAddress(name));
        return *function != nullptr;
    }
};

// Must run on the thread where the drawing context is current, because the display, the context
// and the GL extension list are read from there. The loader's own context is not made yet; the
// first Load does that. On failure the result is null and the reason goes to why, if given.
std::shared_ptr<GlPictureLoader> GlPictureLoader::Create(std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return nullptr;
    };
    // Only when SDL drives the drawing context through EGL is the library there.
    void* library = ::dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return fail("the drawing context is not an EGL context");
    auto egl = std::make_unique<Egl>();
    egl->getProcAddress = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(::dlsym(library, "eglGetProcAddress"));
    ::dlclose(library);  // SDL keeps it loaded
    if (!egl->getProcAddress) return fail("EGL has no eglGetProcAddress");
    const bool core = egl->Get(&egl->getCurrentDisplay, "eglGetCurrentDisplay") &&
                      egl->Get(&egl->getCurrentContext, "eglGetCurrentContext") &&
                      egl->Get(&egl->queryString, "eglQueryString") && egl->Get(&egl->queryContext, "eglQueryContext") &&
                      egl->Get(&egl->chooseConfig, "eglChooseConfig") && egl->Get(&egl->bindApi, "eglBindAPI") &&
                      egl->Get(&egl->createContext, "eglCreateContext") &&
                      egl->Get(&egl->destroyContext, "eglDestroyContext") && egl->Get(&egl->makeCurrent, "eglMakeCurrent");
    if (!core) return fail("EGL lacks core entry points");
    EGLDisplay display = egl->getCurrentDisplay();
    EGLContext drawing = egl->getCurrentContext();
    if (display == EGL_NO_DISPLAY || drawing == EGL_NO_CONTEXT) return fail("the drawing context is not an EGL context");
    const char* extensions = egl->queryString(display, EGL_EXTENSIONS);
    for (const char* needed : {"EGL_KHR_image_base", "EGL_KHR_gl_texture_2D_image", "EGL_KHR_fence_sync",
                               "EGL_KHR_surfaceless_context"})
        if (!HasWord(extensions, needed)) {
            if (why) *why = std::string("EGL lacks ") + needed;
            return nullptr;
        }
    // A core profile context returns null for this string, which HasWord takes as an empty list,
    // so Create then fails here.
    auto glString = reinterpret_cast<const GLubyte* (*)(GLenum)>(egl->getProcAddress("glGetString"));
    if (!glString || !HasWord(reinterpret_cast<const char*>(glString(GL_EXTENSIONS)), "GL_OES_EGL_image"))
        return fail("OpenGL lacks GL_OES_EGL_image");
    const bool image = egl->Get(&egl->createImage, "eglCreateImageKHR") &&
                       egl->Get(&egl->destroyImage, "eglDestroyImageKHR") &&
                       egl->Get(&egl->createSync, "eglCreateSyncKHR") && egl->Get(&egl->destroySync, "eglDestroySyncKHR") &&
                       egl->Get(&egl->clientWaitSync, "eglClientWaitSyncKHR") &&
                       egl->Get(&egl->genTextures, "glGenTextures") && egl->Get(&egl->deleteTextures, "glDeleteTextures") &&
                       egl->Get(&egl->bindTexture, "glBindTexture") && egl->Get(&egl->texImage2D, "glTexImage2D") &&
                       egl->Get(&egl->texSubImage2D, "glTexSubImage2D") &&
                       egl->Get(&egl->texParameteri, "glTexParameteri") && egl->Get(&egl->pixelStorei, "glPixelStorei") &&
                       egl->Get(&egl->flush, "glFlush") && egl->Get(&egl->getError, "glGetError") &&
                       egl->Get(&egl->imageTargetTexture2D, "glEGLImageTargetTexture2DOES");
    if (!image) return fail("EGL or OpenGL lacks an image entry point");
    // The drawing context's configuration, or none where contexts need none.
    EGLint configId = 0, count = 0;
    EGLConfig config = nullptr;
    // A context made without a configuration reports id 0. The lookup is then skipped, count stays
    // 0 and config null, which is accepted only if EGL can make contexts without a configuration.
    if (egl->queryContext(display, drawing, EGL_CONFIG_ID, &configId) && configId > 0) {
        const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
        egl->chooseConfig(display, byId, &config, 1, &count);
    }
    if ((count != 1 || !config) && !HasWord(extensions, "EGL_KHR_no_config_context"))
        return fail("the drawing context's EGL configuration cannot be found");
    if (count != 1) config = nullptr;  // EGL_NO_CONFIG_KHR

    std::shared_ptr<GlPictureLoader> loader(new GlPictureLoader());
    loader->egl_ = std::move(egl);
    loader->display_ = display;
    loader->drawingContext_ = drawing;
    loader->config_ = config;
    return loader;
}

GlPictureLoader::~GlPictureLoader() {
    // Every image still here is pooled (the others hold the loader alive).
    for (auto& image : pool_) {
        if (image->drawingDone_) egl_->destroySync(display_, image->drawingDone_);
        egl_->destroyImage(display_, image->image_);
    }
    pool_.clear();
    // Destroying the context (current nowhere) frees its textures.
    if (context_) egl_->destroyContext(display_, context_);
}

// Called with the mutex held. The context is made once and reused; a failure is remembered, so
// later loads return null at once instead of trying again.
bool GlPictureLoader::MakeContext() {
    if (context_) return true;
    if (contextFailed_) return false;
    // Desktop OpenGL, as the drawing context; no objects shared with it.
    egl_->bindApi(EGL_OPENGL_API);
    context_ = egl_->createContext(display_, config_, EGL_NO_CONTEXT, nullptr);
    if (context_ == EGL_NO_CONTEXT) {
        context_ = nullptr;
        contextFailed_ = true;
        return false;
    }
    return true;
}

// Needs the loader's context current and the mutex held. Texture names mean something only in the
// context that made them: deleted in the drawing context, the same number could be one of its own
// textures.
void GlPictureLoader::DeleteLoaderTextures() {
    if (texturesToDelete_.empty()) return;
    egl_->deleteTextures(static_cast<GLsizei>(texturesToDelete_.size()), texturesToDelete_.data());
    texturesToDelete_.clear();
}

std::unique_ptr<GlLoaderImage> GlPictureLoader::Load(const Picture& picture) {
    if (picture.width == 0 || picture.height == 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        return nullptr;
    std::lock_guard<std::mutex> hold(mutex_);
    // Never on the drawing thread: its own context stays current there.
    if (egl_->getCurrentContext() == drawingContext_) return nullptr;
    if (!MakeContext()) return nullptr;
    // The bound API is a per-thread setting, and the context may have been made by an earlier Load
    // on another thread.
    egl_->bindApi(EGL_OPENGL_API);
    // No surface is needed, as only textures are filled; Create checked for the extension that
    // permits this.
    if (!egl_->makeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return nullptr;
    DeleteLoaderTextures();

    // A recycled image of this size is refilled; the others would only hold memory.
    std::unique_ptr<GlLoaderImage> image;
    const auto match = std::find_if(pool_.begin(), pool_.end(), [&](const std::unique_ptr<GlLoaderImage>& p) {
        return p->width_ == picture.width && p->height_ == picture.height;
    });
    if (match != pool_.end()) {
        image = std::move(*match);
        pool_.erase(match);
    }
    // Pooled images have no loader_, so their destructors release nothing and the handles must be
    // freed by hand. The names go through the list and are deleted just below, while the context
    // is current.
    for (auto& unused : pool_) {
        if (unused->drawingDone_) egl_->destroySync(display_, unused->drawingDone_);
        egl_->destroyImage(display_, unused->image_);
        texturesToDelete_.push_back(unused->texture_);
    }
    pool_.clear();
    DeleteLoaderTextures();

    const GLsizei width = static_cast<GLsizei>(picture.width), height = static_cast<GLsizei>(picture.height);
    egl_->pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (image) {
        // The drawing side's reads of the storage end before it is written again.
        if (image->drawingDone_) {
            // No flush flag is needed: Recycle flushed the drawing context after making this
            // fence, and a flush here would only reach the loader's context.
            egl_->clientWaitSync(display_, image->drawingDone_, 0, EGL_FOREVER_KHR);
            egl_->destroySync(display_, image->drawingDone_);
            image->drawingDone_ = nullptr;
        }
        egl_->bindTexture(GL_TEXTURE_2D, image->texture_);
        egl_->texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                            picture.pixels.data());
        ++counts_.refilled;
    } else {
        image.reset(new GlLoaderImage());
        image->width_ = picture.width;
        image->height_ = picture.height;
        egl_->genTextures(1, &image->texture_);
        egl_->bindTexture(GL_TEXTURE_2D, image->texture_);
        // One level, complete: the image is made of level 0.
        egl_->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        egl_->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        egl_->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         picture.pixels.data());
        // Preserving keeps the texels uploaded above; without it their values may be undefined
        // once the image is made.
        const EGLint attributes[] = {EGL_GL_TEXTURE_LEVEL_KHR, 0, EGL_IMAGE_PRESERVED_KHR, EGL_TRUE, EGL_NONE};
        // An upload that failed, for instance for lack of memory, must not become an image.
        image->image_ = egl_->getError() == GL_NO_ERROR
                            ? egl_->createImage(display_, context_, EGL_GL_TEXTURE_2D_KHR,
                                                reinterpret_cast<EGLClientBuffer>(static_cast<uintptr_t>(image->texture_)),
                                                attributes)
                            : EGL_NO_IMAGE_KHR;
        if (image->image_ == EGL_NO_IMAGE_KHR) {
            image->image_ = nullptr;
            // Deleted directly, as the context is still current; the image has no loader_ yet to
            // do it.
            egl_->deleteTextures(1, &image->texture_);
            egl_->makeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            return nullptr;
        }
    }
    egl_->bindTexture(GL_TEXTURE_2D, 0);
    // The texels are all in the storage before anyone else sees it.
    EGLSyncKHR filled = egl_->createSync(display_, EGL_SYNC_FENCE_KHR, nullptr);
    // The flush flag sends the fence to the GL; without it the endless wait might never be met.
    bool finished = filled != EGL_NO_SYNC_KHR &&
                    egl_->clientWaitSync(display_, filled, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR) ==
                        EGL_CONDITION_SATISFIED_KHR;
    if (filled != EGL_NO_SYNC_KHR) egl_->destroySync(display_, filled);
    // A context can be current on one thread at a time, so it is let go before the mutex is, and
    // the next Load may come from any other thread.
    egl_->makeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!finished) {
        // The context is no longer current here, so the name waits in the list for the next Load.
        egl_->destroyImage(display_, image->image_);
        texturesToDelete_.push_back(image->texture_);
        return nullptr;
    }
    // Refills count here too: two new images and three refilled ones give loaded 5 and refilled 3.
    ++counts_.loaded;
    // From here on the image's destructor frees it through Destroy, and the loader outlives it.
    image->loader_ = shared_from_this();
    return image;
}

// Gives the image's storage to the texture bound to GL_TEXTURE_2D in the calling thread's context,
// without copying texels. The caller binds its own texture first.
bool GlPictureLoader::BindToTexture(const GlLoaderImage& image) {
    if (!image.image_) return false;
    egl_->imageTargetTexture2D(GL_TEXTURE_2D, image.image_);
    return true;
}

// Call it with the drawing context current, after the last draw that uses the image, since the
// fence covers only commands given before it. An image of another loader is not pooled; it is
// freed on return.
void GlPictureLoader::Recycle(std::unique_ptr<GlLoaderImage> image) {
    if (!image || image->loader_.get() != this) return;
    // A fence after the drawing side's last use, flushed so that it can be reached.
    image->drawingDone_ = egl_->createSync(display_, EGL_SYNC_FENCE_KHR, nullptr);
    if (image->drawingDone_ == EGL_NO_SYNC_KHR) return;  // destroyed below: nothing proves it unused
    egl_->flush();
    // Pooled images do not hold the loader: it frees them itself.
    image->loader_.reset();
    // Declared outside the locked block so that it is destroyed after the mutex is released:
    // Destroy takes the same mutex, and locking it twice on one thread would hang.
    std::unique_ptr<GlLoaderImage> dropped;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        pool_.push_back(std::move(image));
        // With two pooled, a third makes three and the oldest, at the front, is taken out.
        if (pool_.size() > kMaxPooled) {
            dropped = std::move(pool_.front());
            pool_.erase(pool_.begin());
        }
    }
    if (dropped) {
        dropped->loader_ = shared_from_this();  // freed through Destroy like any other
    }
}

// May run on the drawing thread. EGL handles belong to the display and can go at once, but the
// texture name needs the loader's context and is queued for the next Load or the loader's end.
void GlPictureLoader::Destroy(GlLoaderImage& image) {
    if (image.drawingDone_) egl_->destroySync(display_, image.drawingDone_);
    if (image.image_) egl_->destroyImage(display_, image.image_);
    std::lock_guard<std::mutex> hold(mutex_);
    if (image.texture_) texturesToDelete_.push_back(image.texture_);
}

size_t GlPictureLoader::PooledImages() {
    std::lock_guard<std::mutex> hold(mutex_);
    return pool_.size();
}

GlPictureLoader::Counts GlPictureLoader::LoadCounts() {
    std::lock_guard<std::mutex> hold(mutex_);
    return counts_;
}

GlLoaderImage::~GlLoaderImage() {
    // Without a loader_ the image is pooled or was never finished, and whoever holds it has
    // released its handles.
    if (loader_) loader_->Destroy(*this);
}
