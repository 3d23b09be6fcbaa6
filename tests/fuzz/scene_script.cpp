// Scene scripts read block by block as the sequencer reads them, to the end of the file.
#include "tests/fuzz/ScriptFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HostPath paths(FuzzFolder());
    ScriptReader reader(&paths);
    reader.SetRandomSeedSource([] { return 7u; });
    CheckingObserver observer(reader);
    reader.SetObserver(&observer);
    FUZZ_CHECK(OpenInput(reader, data, size));
    while (!reader.AtEnd()) {
        const int before = reader.LineNumber();
        bool exhausted = false;
        const bool switches = reader.ParseSceneBlock(exhausted);
        // A switch comes with its flag and a name. (The flag can stand without a switch:
        // a "random" with no lines after it returns at once, keeping an earlier pick's flag.)
        if (switches) FUZZ_CHECK(reader.flag == 1 && !exhausted && reader.nameGiven);
        FUZZ_CHECK(reader.flag == 0 || reader.flag == 1);
        // Every block reads at least a line until the file ends.
        FUZZ_CHECK(reader.LineNumber() > before || reader.AtEnd());
        FUZZ_CHECK(reader.effect == ScriptReader::kPhoto || reader.effect == ScriptReader::kMovie ||
                   reader.effect == ScriptReader::kCamera || reader.effect == ScriptReader::kChange);
        if (reader.nameGiven) CheckMappedPath(paths.Map(reader.name), paths.HostDataDirectory());
    }
    FUZZ_CHECK(reader.LineNumber() == ExpectedLines(data, size));
    return 0;
}
