// The saver's command line: "--" options wherever they stand, the rest in order.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    std::string dataDir;
    std::string camera;
    int windowWidth = 0;   // --window WxH; 0 = full screen
    int windowHeight = 0;
    bool verbose = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> arguments;  // what remains; arguments[0] is "argument 1"
    std::string error;                   // non-empty when the options are unusable
};

CommandLine ParseCommandLine(int argc, char** argv);
