// The storyboard's trace: one JSON object per line after every animation tick, with the
// scene clock, the next due time and every layer that is visible or animating.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class Layer;
class SceneEngine;

class TraceWriter {
public:
    // Writes to `path`; IsOpen() tells whether it could be created.
    explicit TraceWriter(const std::string& path);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

    // The line for the state after animation tick `tick` at `sceneTime` seconds.
    static std::string Line(const SceneEngine& engine, uint64_t tick, double sceneTime);
    void Write(const SceneEngine& engine, uint64_t tick, double sceneTime);

private:
    std::FILE* file_ = nullptr;
};
