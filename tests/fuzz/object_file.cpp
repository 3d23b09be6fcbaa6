// Object files read block by block, each block starting from the defaults or from the
// keep markers as the engine alternates them, to the end of the file.
#include "tests/fuzz/ScriptFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HostPath paths(FuzzFolder());
    ScriptReader reader(&paths);
    CheckingObserver observer(reader);
    reader.SetObserver(&observer);
    FUZZ_CHECK(OpenInput(reader, data, size));
    for (int block = 0; !reader.AtEnd(); ++block) {
        if (block % 2 == 0) reader.ResetToDefaults();
        else reader.ResetToKeep();
        const float effect = reader.effect;
        const int before = reader.LineNumber();
        bool exhausted = false;
        const bool set = reader.ParseObjectBlock(exhausted);
        FUZZ_CHECK(set == (reader.flag != 0));
        FUZZ_CHECK(reader.LineNumber() > before || reader.AtEnd());
        // An object block holds no "effect" key.
        FUZZ_CHECK(reader.effect == effect);
        if (reader.nameGiven) CheckMappedPath(paths.Map(reader.name), paths.HostDataDirectory());
    }
    FUZZ_CHECK(reader.LineNumber() == ExpectedLines(data, size));
    return 0;
}
