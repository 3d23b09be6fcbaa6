// Loads a module (a shared object) of the program's own and finds its entry point.
//
// Only an absolute path is loaded, so no search path of the dynamic loader (nor
// LD_LIBRARY_PATH) can choose which code runs. All of the module's references are bound
// at once; its symbols stay out of the global scope. A loaded module is never unloaded:
// a toolkit it brings in cannot be taken out of a running process.
//
// Threads: any; the dynamic loader serialises loading.
#pragma once

#include <string>

class ModuleLoader {
public:
    // The address of the function `entryPoint` in the module at `absolutePath`, loading
    // it if it is not yet loaded. Null, with a one-line reason in `error` (may be null),
    // when the path is not absolute, there is no file, the file is no loadable module of
    // this machine, or the entry point is not in it.
    static void* EntryPoint(const std::string& absolutePath, const char* entryPoint, std::string* error);
};
