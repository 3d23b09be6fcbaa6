/*
 * Turns scene scripts and object files into field values, one block at a time. A block parser
 * pulls lines through ReadLine, Split cleans each line and separates key from value, and a handler
 * stores the result in the public fields. Those fields survive opening another file, so a key left
 * out of a block keeps its earlier value until a reset runs; only flag, and sx and sy in scene
 * blocks, are cleared at each block. With no file open, a block parser changes nothing else and
 * reports exhausted.
 */
#include "scene/ScriptReader.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "scene/HostPath.h"
#include "scene/ScriptNumber.h"

namespace {

// Marks a field as not given. SetStart tests for it by exact comparison, so it must be stored
// unchanged.
constexpr float kKeep = FLT_MAX;
// pi/180 as a 32-bit float.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr int kCtrlZ = 0x1A;

// Folds only the ASCII letters of `key`, independent of the locale, so `word` must already be
// lower case or it never matches.
bool KeyIs(const std::string& key, const char* word) {
    const size_t n = std::strlen(word);
    if (key.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

const char* const kSceneKeys[] = {"set", "wait", "sx", "sy", "time", "end", "effect",
                                  "script", "scenetime", "continue", "random"};
const char* const kObjectKeys[] = {"set", "source", "wait", "layer", "sx", "sy", "ex",
                                   "ey", "swidth", "sheight", "ewidth", "eheight", "time",
                                   "salpha", "ealpha", "sred", "sgreen", "sblue", "ered",
                                   "egreen", "eblue", "srot", "erot", "tape", "still", "end"};

// Returns the table's own lower-case spelling, which lets the handlers compare exactly and gives
// the observer one form however the script wrote the key.
template <size_t N>
const char* FindKey(const std::string& key, const char* const (&table)[N]) {
    for (const char* entry : table)
        if (KeyIs(key, entry)) return entry;
    return nullptr;
}

float EffectOf(const std::string& value) {
    if (KeyIs(value, "photo")) return ScriptReader::kPhoto;
    if (KeyIs(value, "movie")) return ScriptReader::kMovie;
    if (KeyIs(value, "camera")) return ScriptReader::kCamera;
    if (KeyIs(value, "change")) return ScriptReader::kChange;
    // An unknown or empty value counts as a photo.
    return ScriptReader::kPhoto;
}

}  // namespace

ScriptReader::ScriptReader(const HostPath* paths) : paths_(paths) { ResetToDefaults(); }

ScriptReader::~ScriptReader() { Close(); }

// The old file is closed first, so after a failed open no file is left and ReadLine returns false.
bool ScriptReader::Open(const std::string& path) {
    Close();
    file_ = paths_ ? paths_->OpenForReading(path) : HostPath::OpenRegularFile(path);
    return file_ != nullptr;
}

bool ScriptReader::OpenHostFile(const std::string& hostPath) {
    Close();
    file_ = HostPath::OpenRegularFile(hostPath);
    return file_ != nullptr;
}

void ScriptReader::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    atEnd_ = false;
    lineNumber_ = 0;
}

// Reads byte by byte without the stream lock, so one reader must not be used from two threads at
// once.
bool ScriptReader::ReadLine(std::string& text) {
    text.clear();
    if (!file_ || atEnd_) return false;
    bool readAny = false;
    for (;;) {
        int c = getc_unlocked(file_);
        if (c == EOF || c == kCtrlZ) {
            atEnd_ = true;
            // Text before the end of the file or a Ctrl-Z still counts as a line, so a last line
            // without a line end is delivered; the call after it returns false.
            if (!readAny) return false;
            break;
        }
        readAny = true;
        if (c == '\n') break;
        if (c == '\r') {
            int next = getc_unlocked(file_);
            if (next == '\n') break;
            // A CR not followed by LF is ordinary text: the byte after it goes back to the stream
            // and the CR stays in the line.
            if (next != EOF) ungetc(next, file_);
        }
        text.push_back(static_cast<char>(c));
    }
    ++lineNumber_;
    // The line is a C string: its text ends at the first NUL byte.
    const size_t nul = text.find('\0');
    // The bytes after the NUL were already consumed up to the line end, so the next call starts on
    // a fresh line.
    if (nul != std::string::npos) text.resize(nul);
    return true;
}

void ScriptReader::ResetToDefaults() {
    tape = 0.0f;
    erot = 0.0f;
    srot = 0.0f;
    sblue = sgreen = sred = 255.0f;
    eblue = egreen = ered = 255.0f;
    ealpha = 255.0f;
    eheight = 10.0f;
    ewidth = 10.0f;
    effect = kPhoto;
    salpha = 255.0f;
    layer = 0.0f;
    time = 0.0;
    sheight = 10.0f;
    swidth = 10.0f;
    ey = ex = sy = sx = 0.0f;
    wait = 0.0f;
    still = -1.0f;
    flag = 0;
}

// Leaves `still` alone, unlike ResetToDefaults. With the end fields holding the marker, a start
// value set later is not copied to its end.
void ScriptReader::ResetToKeep() {
    tape = kKeep;
    erot = srot = kKeep;
    sblue = sgreen = sred = kKeep;
    eblue = egreen = ered = kKeep;
    ealpha = eheight = ewidth = kKeep;
    effect = kChange;
    salpha = kKeep;
    layer = kKeep;
    time = static_cast<double>(kKeep);
    sheight = swidth = kKeep;
    ey = ex = sy = sx = kKeep;
    wait = kKeep;
    flag = 0;
}

double ScriptReader::ParseNumber(const std::string& line, const std::string& key) const {
    // A key without "=" has no value part and reads as 0. For "wait=2.5" the key has 4 characters,
    // so the number starts at index 5.
    if (line.size() <= key.size()) return 0.0;
    return ScanScriptNumber(std::string_view(line).substr(key.size() + 1));
}

// Blanks go everywhere, even inside values: "sx = 1 2 # note" becomes the text "sx=12", key "sx"
// and value "12". The comment is cut before "=" is sought, so an "=" behind "#" does not count.
ScriptReader::Line ScriptReader::Split(const std::string& raw) {
    Line line;
    line.text.reserve(raw.size());
    for (char c : raw) {
        if (c == ' ' || c == '\t') continue;
        line.text.push_back(c);
    }
    const size_t hash = line.text.find('#');
    if (hash != std::string::npos) line.text.resize(hash);
    const size_t eq = line.text.find('=');
    if (eq == std::string::npos) {
        line.key = line.text;
    } else {
        line.key = line.text.substr(0, eq);
        line.value = line.text.substr(eq + 1);
    }
    return line;
}

float ScriptReader::Number(const Line& line) const {
    return NarrowToFloat(ParseNumber(line.text, line.key));
}

// From the defaults, "sx=5" sets both sx and ex to 5, and a later "ex=9" moves only the end. In
// the reverse order the start value overwrites the end, so an end key must follow its start key.
void ScriptReader::SetStart(float& start, float& end, float value) {
    start = value;
    if (end != kKeep) end = value;
}

bool ScriptReader::ParseSceneBlock(bool& exhausted) {
    // Stays true when the file or the line budget runs out, unless a "continue" or "random" line
    // clears it.
    exhausted = true;
    flag = 0;
    sx = 0.0f;
    sy = 0.0f;
    std::string raw;
    for (int counted = 0; counted < kSceneLineBudget;) {
        if (!ReadLine(raw)) break;
        const Line line = Split(raw);
        if (KeyIs(line.key, "end")) {
            if (observer_) observer_->OnKey(lineNumber_, "end", line.value);
            exhausted = false;
            break;
        }
        ++counted;
        bool randomGaveNothing = false;
        HandleSceneKey(line, exhausted, randomGaveNothing);
        // A "random" with no line after it ends the block at once, with no switch requested.
        if (randomGaveNothing) return false;
    }
    return flag != 0;
}

void ScriptReader::HandleSceneKey(const Line& line, bool& exhausted, bool& randomGaveNothing) {
    const char* key = FindKey(line.key, kSceneKeys);
    if (!key) {
        if (observer_ && !line.key.empty()) observer_->OnUnknownKey(lineNumber_, line.key);
        return;
    }
    if (observer_) observer_->OnKey(lineNumber_, key, line.value);
    const std::string k = key;
    if (k == "wait" || k == "scenetime") {
        wait = Number(line);
    } else if (k == "sx") {
        sx = Number(line);
    } else if (k == "sy") {
        sy = Number(line);
    } else if (k == "time") {
        time = ParseNumber(line.text, line.key);
    } else if (k == "effect") {
        effect = EffectOf(line.value);
    } else if (k == "script") {
        name = line.value;
        nameGiven = true;
    } else if (k == "continue") {
        // Reading goes on after this up to "end", so a later "script", "continue" or "random" in
        // the block replaces the name.
        name = line.value;
        nameGiven = true;
        flag = 1;
        exhausted = false;
    } else if (k == "random") {
        const int randomLine = lineNumber_;
        std::vector<std::string> candidates;
        std::string candidate;
        // Candidates are taken raw, without Split, so blanks and "#" stay in the name and an "end"
        // among these lines is a candidate, not the block's end. They do not count towards the
        // line budget.
        while (static_cast<int>(candidates.size()) < kRandomCandidates && ReadLine(candidate))
            candidates.push_back(candidate);
        if (observer_) observer_->OnRandom(randomLine, candidates);
        if (candidates.empty()) {
            randomGaveNothing = true;
            return;
        }
        // Reseeded before every pick, so picks within one second agree.
        std::srand(seedSource_ ? seedSource_() : 1u);
        // With three candidates the remainder is 0, 1 or 2, always a valid index; the empty list
        // has returned above, which also avoids a division by zero.
        const int pick = std::rand() % static_cast<int>(candidates.size());
        name = candidates[static_cast<size_t>(pick)];
        nameGiven = true;
        flag = 1;
        exhausted = false;
    }
    // "set" is ignored in scene scripts.
}

bool ScriptReader::ParseObjectBlock(bool& exhausted) {
    exhausted = true;
    flag = 0;
    std::string raw;
    // The count is tested before each read, so after 40 lines without "end" the block stops there,
    // and an "end" on the next line is not seen.
    for (int counted = 0; counted < kObjectLineBudget;) {
        if (!ReadLine(raw)) break;
        const Line line = Split(raw);
        if (KeyIs(line.key, "end")) {
            if (observer_) observer_->OnKey(lineNumber_, "end", line.value);
            exhausted = false;
            break;
        }
        ++counted;
        HandleObjectKey(line);
    }
    return flag != 0;
}

void ScriptReader::HandleObjectKey(const Line& line) {
    const char* key = FindKey(line.key, kObjectKeys);
    if (!key) {
        if (observer_ && !line.key.empty()) observer_->OnUnknownKey(lineNumber_, line.key);
        return;
    }
    if (observer_) observer_->OnKey(lineNumber_, key, line.value);
    const std::string k = key;
    if (k == "set") {
        flag = 1;
    } else if (k == "source") {
        name = line.value;
        nameGiven = true;
    } else if (k == "time") {
        time = ParseNumber(line.text, line.key);
    } else if (k == "srot") {
        // Degrees are scaled in double and narrowed once: 90 is stored as about 1.5708, and
        // SetStart gives erot the same radians.
        SetStart(srot, erot, NarrowToFloat(ParseNumber(line.text, line.key) * kRadiansPerDegree));
    } else if (k == "erot") {
        erot = NarrowToFloat(ParseNumber(line.text, line.key) * kRadiansPerDegree);
    } else {
        const float value = Number(line);
        if (k == "wait") wait = value;
        else if (k == "layer") layer = value;
        else if (k == "sx") SetStart(sx, ex, value);
        else if (k == "sy") SetStart(sy, ey, value);
        else if (k == "ex") ex = value;
        else if (k == "ey") ey = value;
        else if (k == "swidth") SetStart(swidth, ewidth, value);
        else if (k == "sheight") SetStart(sheight, eheight, value);
        else if (k == "ewidth") ewidth = value;
        else if (k == "eheight") eheight = value;
        else if (k == "salpha") SetStart(salpha, ealpha, value);
        else if (k == "ealpha") ealpha = value;
        else if (k == "sred") SetStart(sred, ered, value);
        else if (k == "sgreen") SetStart(sgreen, egreen, value);
        else if (k == "sblue") SetStart(sblue, eblue, value);
        else if (k == "ered") ered = value;
        else if (k == "egreen") egreen = value;
        else if (k == "eblue") eblue = value;
        else if (k == "tape") tape = value;
        else if (k == "still") still = value;
    }
}
