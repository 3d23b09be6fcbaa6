// What the script fuzz targets share: a data folder with the input as a script file
// opened through the host path mapping, an observer that checks what the reader reports,
// and the properties every reader state keeps.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/HostPath.h"
#include "scene/ScriptReader.h"
#include "tests/fuzz/FuzzCheck.h"

// Checks a mapped host path: empty, or below `folder` with no "." or ".." component up
// to the first NUL byte (where the operating system stops reading the name).
inline void CheckMappedPath(const std::string& mapped, const std::string& folder) {
    if (mapped.empty()) return;
    FUZZ_CHECK(mapped.compare(0, folder.size() + 1, folder + "/") == 0);
    const std::string name(mapped.c_str());
    FUZZ_CHECK(name.size() > folder.size());
    size_t start = folder.size() + 1;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        FUZZ_CHECK(part != "." && part != "..");
        start = end + 1;
    }
}

// The physical lines ReadLine finds in `bytes`: LF ends a line (CR LF too), a Ctrl-Z
// byte ends the file, and a last line needs no line end.
inline int ExpectedLines(const uint8_t* data, size_t size) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, 0x1A, size));
    const size_t length = end ? static_cast<size_t>(end - data) : size;
    const int ends = static_cast<int>(std::count(data, data + length, uint8_t{'\n'}));
    return ends + (length > 0 && data[length - 1] != '\n' ? 1 : 0);
}

// Checks that reported lines never go back, lie within what was read, and name keys of
// the tables in their own spelling.
class CheckingObserver final : public ScriptObserver {
public:
    explicit CheckingObserver(const ScriptReader& reader) : reader_(reader) {}

    void OnKey(int line, const std::string& key, const std::string&) override {
        CheckLine(line);
        FUZZ_CHECK(!key.empty());
        for (const char c : key) FUZZ_CHECK(c >= 'a' && c <= 'z');
    }
    void OnUnknownKey(int line, const std::string& key) override {
        CheckLine(line);
        FUZZ_CHECK(!key.empty());
        FUZZ_CHECK(key.find_first_of(" \t#") == std::string::npos);
    }
    void OnRandom(int line, const std::vector<std::string>& candidates) override {
        FUZZ_CHECK(line >= last_ && line <= reader_.LineNumber());
        last_ = line;
        FUZZ_CHECK(candidates.size() <= static_cast<size_t>(ScriptReader::kRandomCandidates));
        FUZZ_CHECK(reader_.LineNumber() == line + static_cast<int>(candidates.size()));
    }

private:
    void CheckLine(int line) {
        FUZZ_CHECK(line >= 1 && line >= last_ && line == reader_.LineNumber());
        last_ = line;
    }

    const ScriptReader& reader_;
    int last_ = 0;
};

// The input as <folder>/Show/Script.txt, opened by a Windows path in other letter case.
inline bool OpenInput(ScriptReader& reader, const uint8_t* data, size_t size) {
    const std::string& folder = FuzzFolder();
    static const bool made = [&] {
        const std::string sub = folder + "/Show";
        return std::filesystem::create_directories(sub) || std::filesystem::is_directory(sub);
    }();
    FUZZ_CHECK(made);
    WriteWholeFile(folder + "/Show/Script.txt", data, size);
    return reader.Open("c:\\windows\\system32\\lumobrivanesrc\\show\\.\\x\\..\\SCRIPT.TXT");
}
