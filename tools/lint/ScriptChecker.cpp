/*
 * Parses scene scripts with the saver's own ScriptReader and turns what a listener saw in each
 * block into findings. CheckSceneScript enters with one file; CheckScene reads it block by block,
 * hands named object files to CheckObjectFile at once and follows other scene scripts only after
 * its own file is finished. Names are resolved against the scene script's folder and mapped to
 * host paths before they are looked up. The visited set is shared by the whole walk, which is what
 * ends it when scripts continue in a ring.
 */
#include "tools/lint/ScriptChecker.h"

#include <cmath>
#include <filesystem>
#include <sys/stat.h>

#include "scene/HostPath.h"
#include "scene/SceneEngine.h"
#include "scene/ScriptNumber.h"
#include "scene/ScriptReader.h"

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kNumberKeys = {
    "wait", "sx", "sy", "time", "scenetime", "layer", "ex", "ey", "swidth", "sheight", "ewidth",
    "eheight", "salpha", "ealpha", "sred", "sgreen", "sblue", "ered", "egreen", "eblue", "srot",
    "erot", "tape", "still"};

// stat follows links, so a link to a regular file counts as one, while a folder of that name does
// not.
bool IsRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The script's folder, as the saver cuts it: at the last backslash that is a character
// of its own.
std::string FolderOf(const std::string& scriptText) {
    const size_t slash = HostPath::LastBackslash(scriptText);
    return slash == std::string::npos ? std::string("\\") : scriptText.substr(0, slash + 1);
}

// Folds ASCII letters by hand, so the locale has no say in whether "Photo" matches.
bool IsEffectWord(const std::string& value) {
    std::string lower;
    for (char c : value) lower.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    return lower == "photo" || lower == "movie" || lower == "camera" || lower == "change";
}

}  // namespace

// Collects what the reader saw, line by line, for the block being read.
class ScriptChecker::Listener final : public ScriptObserver {
public:
    Listener(ScriptChecker& checker, std::string file) : checker_(checker), file_(std::move(file)) {}

    // The key is recorded even after a complaint about its value, because the file checks run over
    // the whole list once the block is read.
    void OnKey(int line, const std::string& key, const std::string& value) override {
        if (blockStart == 0) blockStart = line;
        if (kNumberKeys.count(key) && ScriptNumberLength(value) == 0)
            checker_.Add(file_, line, "value \"" + value + "\" of \"" + key + "\" is no number");
        if (key == "effect" && !IsEffectWord(value))
            checker_.Add(file_, line, "effect \"" + value + "\" is none of photo, movie, camera, change: photo is used");
        keys.push_back({line, key, value});
    }
    void OnUnknownKey(int line, const std::string& key) override {
        if (blockStart == 0) blockStart = line;
        checker_.Add(file_, line, "unknown key \"" + key + "\"");
    }
    void OnRandom(int line, const std::vector<std::string>& found) override {
        // A short list is still kept, so the candidates that were found are looked up as well.
        if (found.size() < static_cast<size_t>(ScriptReader::kRandomCandidates))
            checker_.Add(file_, line, "\"random\" is followed by " + std::to_string(found.size()) +
                                          " candidate lines instead of 10");
        randoms.push_back({line, found});
    }

    struct Key {
        int line;
        std::string key;
        std::string value;
    };
    struct Random {
        int line;
        std::vector<std::string> candidates;
    };
    // Must run before each block is parsed; otherwise the keys of the block before would be
    // checked a second time.
    void StartBlock() {
        blockStart = 0;
        keys.clear();
        randoms.clear();
    }

    // Line of the first key in the block, known or not; 0 means none has been seen yet.
    int blockStart = 0;
    std::vector<Key> keys;
    std::vector<Random> randoms;

private:
    ScriptChecker& checker_;
    std::string file_;
};

ScriptChecker::ScriptChecker(std::string hostDataDirectory) : paths_(std::move(hostDataDirectory)) {}

// Walks upwards by path only. With /a/show/scenescript.txt present, /a/show/sub/x.txt gives
// /a/show; when no folder on the way has one, the script's own folder is used.
std::string ScriptChecker::DataDirectoryFor(const std::string& hostScript) {
    std::error_code ec;
    fs::path folder = fs::absolute(fs::path(hostScript), ec).parent_path();
    for (fs::path probe = folder; !probe.empty(); probe = probe.parent_path()) {
        if (IsRegularFile((probe / "scenescript.txt").string())) return probe.string();
        // The parent of the root is the root itself, so without this stop the loop would never
        // end.
        if (probe == probe.root_path()) break;
    }
    return folder.string();
}

std::string ScriptChecker::ScriptTextOf(const std::string& hostPath) const {
    std::error_code ec;
    const fs::path relative = fs::absolute(hostPath, ec).lexically_relative(fs::absolute(paths_.HostDataDirectory(), ec));
    std::string text(HostPath::kDataDirectory);
    std::string rel = relative.empty() ? fs::path(hostPath).filename().string() : relative.string();
    // A relative path that climbs out of the data folder is cut to the bare file name, as if the
    // file lay at the top.
    if (rel.rfind("..", 0) == 0) rel = fs::path(hostPath).filename().string();
    for (char c : rel) text.push_back(c == '/' ? '\\' : c);
    return text;
}

// The mapped path is stored in `hostPath` even when the answer is false.
bool ScriptChecker::Exists(const std::string& scriptText, std::string& hostPath) const {
    hostPath = paths_.Map(scriptText);
    return IsRegularFile(hostPath);
}

void ScriptChecker::Add(const std::string& file, int line, const std::string& message) {
    findings_.push_back(file + ":" + std::to_string(line) + ": " + message);
}

bool ScriptChecker::CheckSceneScript(const std::string& hostPath) {
    if (!IsRegularFile(hostPath)) return false;
    CheckScene(ScriptTextOf(hostPath), hostPath);
    return true;
}

void ScriptChecker::CheckScene(const std::string& scriptText, const std::string& hostPath) {
    // Entered before the file is read, so a script that continues with itself, directly or through
    // others, is not opened again.
    if (!visited_.insert(hostPath).second) return;
    ScriptReader reader(&paths_);
    if (!reader.OpenHostFile(hostPath)) return;
    Listener listener(*this, hostPath);
    reader.SetObserver(&listener);
    const std::string directory = FolderOf(scriptText);
    std::vector<std::pair<std::string, std::string>> scenesToFollow;  // script text, host path
    // Looks up one name from this scene. The copy is resolved in place while the message keeps the
    // name as written. Object files get this scene's folder, not their own, since their pictures
    // resolve against it.
    auto named = [&](const std::string& name, int line, bool objectFile) {
        std::string text = name;
        SceneEngine::ResolvePath(directory, text);
        std::string host;
        if (!Exists(text, host))
            Add(hostPath, line, (objectFile ? "object file \"" : "scene script \"") + name + "\" not found");
        else if (objectFile) CheckObjectFile(directory, host);
        else scenesToFollow.emplace_back(text, host);
    };
    do {
        listener.StartBlock();
        bool exhausted = true;
        reader.ParseSceneBlock(exhausted);
        // Running out of file without having seen a key is just the blank or commented tail of the
        // script, not an open block.
        if (exhausted && listener.blockStart != 0) Add(hostPath, listener.blockStart, "block without \"end\"");
        // "script" names an object file; "continue" and the random candidates name further scene
        // scripts.
        for (const auto& k : listener.keys)
            if (k.key == "script" || k.key == "continue") named(k.value, k.line, k.key == "script");
        for (const auto& r : listener.randoms)
            for (const std::string& candidate : r.candidates) named(candidate, r.line, false);
    } while (!reader.AtEnd());
    reader.SetObserver(nullptr);
    // By now this file's own findings are all recorded, so they come before those of the scripts
    // it switches to.
    for (const auto& [text, host] : scenesToFollow) CheckScene(text, host);
}

void ScriptChecker::CheckObjectFile(const std::string& sceneDirectory, const std::string& hostPath) {
    // The scene folder is part of the key because the same object file can find its pictures from
    // one folder and miss them from another. The line break keeps these entries apart from the
    // plain paths of scene scripts.
    if (!visited_.insert(hostPath + "\n" + sceneDirectory).second) return;
    ScriptReader reader(&paths_);
    if (!reader.OpenHostFile(hostPath)) return;
    Listener listener(*this, hostPath);
    reader.SetObserver(&listener);
    do {
        listener.StartBlock();
        bool exhausted = true;
        reader.ParseObjectBlock(exhausted);
        if (exhausted && listener.blockStart != 0) Add(hostPath, listener.blockStart, "block without \"end\"");
        for (const auto& k : listener.keys) {
            if (k.key == "layer") {
                const double layer = std::trunc(ScanScriptNumber(k.value));
                // Judged after truncation: 29.9 becomes 29 and passes, -0.5 becomes -0 and passes,
                // 30 fails. The negated test also catches a NaN, for which both comparisons are
                // false.
                if (!(layer >= 0 && layer <= 29))
                    Add(hostPath, k.line, "layer \"" + k.value + "\" is outside 0..29");
            } else if (k.key == "source") {
                std::string text = k.value;
                SceneEngine::ResolvePath(sceneDirectory, text);
                std::string host;
                if (!Exists(text, host)) Add(hostPath, k.line, "picture \"" + k.value + "\" not found");
            }
        }
    } while (!reader.AtEnd());
}
