// Picture files read and decoded on a worker thread before the scene block that names
// them is due, and their textures filled a band of rows at a time between frames, so
// that a new picture does not hold up the frame pump. What a layer shows does not
// change: a picture is handed out only when its file is still the one that was decoded,
// and whoever gets nothing loads the file itself, as without prefetching.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scene/FileIdentity.h"

class DecodedPicture;
class GraphicsDevice;
class Texture;
class TextureUpload;

class PicturePrefetch {
public:
    struct Request {
        std::string pathText;  // as the scripts name the picture, resolved
        std::string hostPath;  // where that text maps to now
    };

    // Decoded texels held at most; a picture asked for beyond them is not prefetched.
    static constexpr size_t kMaxHeldBytes = size_t{512} << 20;

    // `device` decodes (on the worker) and makes the textures (on the main thread); it
    // must outlive this object. Starts the worker, at a lower scheduling priority than
    // the thread that creates it.
    explicit PicturePrefetch(GraphicsDevice* device);
    // Stops the worker and waits for it; drops every picture. Main thread.
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // Forgets the pictures asked for before (a decode under way finishes unseen) and
    // asks for `requests`, decoded in this order. Main thread.
    void Replace(std::vector<Request> requests);

    // Uploads about `maxBytes` of texels of the first decoded picture whose texture is
    // not complete yet. Main thread, between frames.
    void ContinueUploads(size_t maxBytes);

    // The texture of `pathText` when it was asked for, decoded, and its file is the
    // same as then: `hostPathNow` (where the text maps to now) is the host path that was
    // read and the file there has the identity it had when it was read. Waits for a
    // decode under way; a decode not begun yet is done on the calling thread. Null
    // otherwise, and the caller loads the file itself. Each request is answered once.
    // Main thread.
    std::unique_ptr<Texture> Take(const std::string& pathText, const std::string& hostPathNow);

    // Whether a request for `pathText` is waiting to be taken. Main thread.
    bool Holds(const std::string& pathText);
    // Whether the picture of `pathText` is decoded and its texture wholly uploaded, so
    // that Take only checks the file and hands the texture over. Main thread.
    bool Ready(const std::string& pathText);

private:
    enum class State { Queued, Decoding, Decoded, Failed };
    struct Entry {
        Request request;
        State state = State::Queued;
        FileIdentity identity;
        std::unique_ptr<DecodedPicture> picture;  // until the upload takes it
        std::unique_ptr<TextureUpload> upload;    // main thread only
        bool uploadComplete = false;
        size_t bytes = 0;  // decoded texels held
    };

    void Work();
    // Reads and decodes the file of `entry` (taken out of the queue by the caller) and
    // stores the result. Called without the lock.
    void Decode(const std::shared_ptr<Entry>& entry);
    size_t HeldBytes() const;  // with the lock

    GraphicsDevice* device_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<Entry>> entries_;  // guarded by mutex_
    bool stopping_ = false;                        // guarded by mutex_
    std::thread worker_;
};
