// What the fuzz targets share: a check that stops the run like a sanitizer report, and
// the private folder a target writes its inputs into.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"

// A property the reader must keep for every input; a violation aborts, which libFuzzer
// reports as a crash and saves the input.
#define FUZZ_CHECK(condition)                                                                \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

// A temporary folder made on first use and removed when the process exits normally.
inline const std::string& FuzzFolder() {
    static const TempDir folder;
    if (folder.Path().empty()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    return folder.Path();
}

// Writes `size` bytes as the file `path`; aborts when it cannot.
inline void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(std::fclose(file) == 0);
}
