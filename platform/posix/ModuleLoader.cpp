/*
 * Checks that a path is absolute and names a regular file, loads it as a shared object and looks
 * up one symbol in it. Each failure goes through Fail, which stores a reason and returns the null
 * that the caller passes on.
 */
#include "platform/posix/ModuleLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

void* Fail(std::string* error, std::string reason) {
    // The dynamic loader's messages may run over lines; a reason is one line.
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    if (error) *error = std::move(reason);
    return nullptr;
}

std::string LoaderError() {
    const char* message = ::dlerror();
    return message ? message : "unknown reason";
}

}  // namespace

void* ModuleLoader::EntryPoint(const std::string& absolutePath, const char* entryPoint, std::string* error) {
    if (absolutePath.empty() || absolutePath[0] != '/')
        return Fail(error, "the module path \"" + absolutePath + "\" is not absolute");
    struct stat st;
    if (::stat(absolutePath.c_str(), &st) != 0) return Fail(error, absolutePath + " is missing");
    if (!S_ISREG(st.st_mode)) return Fail(error, absolutePath + " is not a file");
    ::dlerror();
    // RTLD_NOW makes a missing function symbol fail here, not at its first call. A path already
    // loaded yields the same module again.
    void* module = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return Fail(error, LoaderError());
    void* function = ::dlsym(module, entryPoint);
    if (!function) return Fail(error, absolutePath + " has no entry point " + entryPoint);
    return function;
}
