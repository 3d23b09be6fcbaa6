#include "app/main/CommandLine.h"

#include <cstdio>

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            cl.arguments.push_back(arg);
            continue;
        }
        std::string name = arg, value;
        bool hasValue = false;
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc) {
                cl.error = name + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        if (name == "--verbose") cl.verbose = true;
        else if (name == "--help") cl.help = true;
        else if (name == "--version") cl.version = true;
        else if (name == "--data-dir") { if (takeValue()) cl.dataDir = value; }
        else if (name == "--camera") { if (takeValue()) cl.camera = value; }
        else if (name == "--window") {
            if (takeValue()) {
                int w = 0, h = 0;
                char tail = 0;
                if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 ||
                    w > 16384 || h > 16384)
                    cl.error = "--window wants WIDTHxHEIGHT, for example 1024x768";
                else {
                    cl.windowWidth = w;
                    cl.windowHeight = h;
                }
            }
        } else {
            cl.error = "unknown option " + name;
        }
        if (!cl.error.empty()) break;
    }
    return cl;
}
