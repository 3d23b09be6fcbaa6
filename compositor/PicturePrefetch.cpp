/*
 * Decodes requested pictures on a worker thread and turns them into textures on the main thread.
 * An entry goes from Queued through Decoding to Decoded or Failed: Work or Take claims it, Decode
 * stores the result, ContinueUploads fills the texture piece by piece, and Take removes the entry
 * and hands the texture over. The mutex guards the list and the states; the condition variable
 * signals new requests, finished decodes and stopping.
 */
#include "compositor/PicturePrefetch.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "compositor/PictureFile.h"
#include "platform/GraphicsDevice.h"
#include "scene/HostPath.h"

namespace {

// How much lower than the frame pump the worker runs (a nice value added to its own).
constexpr int kWorkerNiceness = 10;

}  // namespace

// worker_ is declared last, so the mutex, the condition variable and the list exist before Work
// uses them.
PicturePrefetch::PicturePrefetch(GraphicsDevice* device) : device_(device), worker_([this] { Work(); }) {}

PicturePrefetch::~PicturePrefetch() {
    {
        // Set under the lock, so that the worker cannot miss it between testing its wait condition
        // and going to sleep.
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    // Textures and uploads go on this (the main) thread, before the device.
    entries_.clear();
}

void PicturePrefetch::Replace(std::vector<Request> requests) {
    std::vector<std::shared_ptr<Entry>> dropped;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // An entry being decoded lives on through the worker's own shared_ptr; its result goes
        // into an entry that is no longer in the list.
        dropped.swap(entries_);
        for (Request& request : requests) {
            auto entry = std::make_shared<Entry>();
            entry->request = std::move(request);
            entries_.push_back(std::move(entry));
        }
    }
    changed_.notify_all();
    // `dropped` goes here, outside the lock: any upload in it is released on this thread.
}

bool PicturePrefetch::Holds(const std::string& pathText) {
    std::lock_guard<std::mutex> hold(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const std::shared_ptr<Entry>& e) { return e->request.pathText == pathText; });
}

bool PicturePrefetch::Ready(const std::string& pathText) {
    std::lock_guard<std::mutex> hold(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const std::shared_ptr<Entry>& e) {
        // uploadComplete is also set when no upload could be created, hence the separate test of
        // upload.
        return e->request.pathText == pathText && e->state == State::Decoded && e->uploadComplete && e->upload;
    });
}

size_t PicturePrefetch::HeldBytes() const {
    size_t total = 0;
    // An entry still counts after its picture has gone into the upload, until it leaves the list.
    for (const auto& entry : entries_) total += entry->bytes;
    return total;
}

void PicturePrefetch::Work() {
    // Lower this thread only (on Linux a thread's id names it to setpriority).
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(current + kWorkerNiceness, 19));
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        std::shared_ptr<Entry> next;
        changed_.wait(lock, [&] {
            if (stopping_) return true;
            for (const auto& entry : entries_)
                if (entry->state == State::Queued) {
                    next = entry;
                    return true;
                }
            return false;
        });
        if (stopping_) return;
        // Claimed before the lock is released, so that Take, which decodes Queued entries itself,
        // cannot start on the same one.
        next->state = State::Decoding;
        lock.unlock();
        Decode(next);
        lock.lock();
    }
}

void PicturePrefetch::Decode(const std::shared_ptr<Entry>& entry) {
    std::vector<uint8_t> bytes;
    FileIdentity identity;
    std::unique_ptr<DecodedPicture> picture;
    bool overBudget;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Tested before decoding, when the picture's size is not known yet, so the total can pass
        // the limit: 500 MiB held still admits a 40 MiB picture, and the next one is refused. A
        // refused entry becomes Failed and is not tried again.
        overBudget = HeldBytes() >= kMaxHeldBytes;
    }
    if (!overBudget && ReadHostPictureFile(entry->request.hostPath, &bytes, &identity))
        device_->DecodePictureFile(bytes.data(), bytes.size(), &picture);
    std::lock_guard<std::mutex> hold(mutex_);
    entry->identity = identity;
    entry->bytes = picture ? size_t{picture->Width()} * picture->Height() * 4 : 0;
    entry->picture = std::move(picture);
    entry->state = entry->picture ? State::Decoded : State::Failed;
    // The worker and Take can wait on this variable for different conditions, so waking only one
    // thread could wake the wrong one.
    changed_.notify_all();
}

void PicturePrefetch::ContinueUploads(size_t maxBytes) {
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Picks by request order, and one call works on one picture only.
        for (const auto& e : entries_)
            if (e->state == State::Decoded && !e->uploadComplete) {
                entry = e;
                break;
            }
    }
    if (!entry) return;
    // A decoded entry is the main thread's alone: the worker is done with it.
    if (!entry->upload && FAILED(device_->CreateTextureUpload(std::move(entry->picture), &entry->upload))) {
        entry->uploadComplete = true;  // nothing to upload: Take answers null
        return;
    }
    bool done = false;
    // A failed upload counts as complete too; otherwise it would be picked again on each call and
    // hold up the pictures behind it.
    if (FAILED(entry->upload->Continue(maxBytes, &done))) done = true;
    entry->uploadComplete = done;
}

std::unique_ptr<Texture> PicturePrefetch::Take(const std::string& pathText, const std::string& hostPathNow) {
    std::shared_ptr<Entry> entry;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const std::shared_ptr<Entry>& e) { return e->request.pathText == pathText; });
        if (it == entries_.end()) return nullptr;
        entry = *it;
        // Removed whatever the outcome, so a second call for the same text can only find a
        // duplicate request.
        entries_.erase(it);
        if (entry->state == State::Queued) {
            // Not begun: decoding it here is sooner than waiting for the worker.
            entry->state = State::Decoding;
            // Decode locks the mutex itself, so it must be free here.
            lock.unlock();
            Decode(entry);
            lock.lock();
        }
        // Passes at once unless the worker has the entry; then the main thread waits for that
        // decode.
        changed_.wait(lock, [&] { return entry->state != State::Decoding; });
        if (entry->state != State::Decoded) return nullptr;
    }
    FileIdentity now;
    // A text that now maps elsewhere, or a file changed since it was read, discards the decoded
    // picture.
    if (hostPathNow != entry->request.hostPath || !HostPath::IdentifyRegularFile(hostPathNow, &now) ||
        !(now == entry->identity))
        return nullptr;
    // Take may come before ContinueUploads has reached this entry, so the upload may have to be
    // created here.
    if (!entry->upload && FAILED(device_->CreateTextureUpload(std::move(entry->picture), &entry->upload)))
        return nullptr;
    std::unique_ptr<Texture> texture;
    if (FAILED(entry->upload->Finish(&texture))) return nullptr;
    return texture;
}
