// Reads scene scripts and object files line by line and holds the current value of
// every script key.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class HostPath;

// Told about every line a block parser handles; the script checker listens.
class ScriptObserver {
public:
    virtual ~ScriptObserver() = default;
    // A key of the table was read on physical line `line` (1-based), with its value text
    // after space removal and comment cut. `key` is the table's spelling.
    virtual void OnKey(int line, const std::string& key, const std::string& value) = 0;
    // A non-empty key that is not in the table.
    virtual void OnUnknownKey(int line, const std::string& key) = 0;
    // "random" on `line` read these candidate lines (up to ten).
    virtual void OnRandom(int line, const std::vector<std::string>& candidates) = 0;
};

class ScriptReader {
public:
    // The scene kinds of "effect".
    static constexpr float kPhoto = 1.0f;
    static constexpr float kMovie = 2.0f;
    static constexpr float kCamera = 3.0f;
    static constexpr float kChange = 4.0f;

    static constexpr int kSceneLineBudget = 3000;
    static constexpr int kObjectLineBudget = 40;
    static constexpr int kRandomCandidates = 10;

    // `paths` maps the script texts given to Open onto host files; it must outlive the
    // reader. Without one, Open takes its argument as a host path.
    explicit ScriptReader(const HostPath* paths = nullptr);
    virtual ~ScriptReader();
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    // Opens the file named by `path` (closing any open one first); false when it cannot
    // be opened.
    bool Open(const std::string& path);
    // Opens a file by its host path.
    bool OpenHostFile(const std::string& hostPath);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    // True once ReadLine has met the end of the open file.
    bool AtEnd() const { return atEnd_; }

    // The next line without its line end; false at the end of the file or with no file.
    // CR LF and LF end a line, a Ctrl-Z byte ends the file, a NUL byte ends the line's
    // text (the rest of that line is skipped).
    bool ReadLine(std::string& text);

    void ResetToDefaults();
    void ResetToKeep();

    // The number in the value part of `line`, after `key` and the character after it.
    double ParseNumber(const std::string& line, const std::string& key) const;

    // Reads one scene block. True when the block asks for a switch to another scene
    // script. `exhausted` is false when "end", "continue" or "random" was read.
    bool ParseSceneBlock(bool& exhausted);
    // Reads one object block. True when it contained "set". `exhausted` is false only
    // when "end" closed it.
    bool ParseObjectBlock(bool& exhausted);

    // Where "random" gets the seed for srand before each pick (calendar seconds).
    void SetRandomSeedSource(std::function<unsigned int()> source) { seedSource_ = std::move(source); }
    void SetObserver(ScriptObserver* observer) { observer_ = observer; }
    // Physical lines read from the open file so far.
    int LineNumber() const { return lineNumber_; }

    // The script fields, in their declared order.
    float still = -1.0f;
    float tape = 0.0f;
    float erot = 0.0f;
    float srot = 0.0f;
    float sblue = 255.0f;
    float sgreen = 255.0f;
    float sred = 255.0f;
    float eblue = 255.0f;
    float egreen = 255.0f;
    float ered = 255.0f;
    float ealpha = 255.0f;
    float eheight = 10.0f;
    float ewidth = 10.0f;
    float effect = 1.0f;
    float salpha = 255.0f;
    float layer = 0.0f;
    double time = 0.0;
    float sheight = 10.0f;
    float swidth = 10.0f;
    float ey = 0.0f;
    float ex = 0.0f;
    float sy = 0.0f;
    float sx = 0.0f;
    float wait = 0.0f;
    std::string name;
    int32_t flag = 0;
    // Whether any line has written `name` since the reader was made (an empty value
    // counts); the resets leave it, like `name`.
    bool nameGiven = false;

private:
    struct Line {
        std::string key;
        std::string value;
        std::string text;  // the cleaned line: spaces and tabs removed, comment cut
    };
    static Line Split(const std::string& raw);
    float Number(const Line& line) const;
    void HandleSceneKey(const Line& line, bool& exhausted, bool& randomGaveNothing);
    void HandleObjectKey(const Line& line);
    // Stores a start value and copies it to its end field unless that holds the keep marker.
    static void SetStart(float& start, float& end, float value);

    const HostPath* paths_;
    std::FILE* file_ = nullptr;
    bool atEnd_ = false;
    int lineNumber_ = 0;
    std::function<unsigned int()> seedSource_;
    ScriptObserver* observer_ = nullptr;
};
