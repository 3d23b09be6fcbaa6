/*
 * Works on one environment variable: one function fills it when it is unset or empty, the other
 * reads it and turns the placeholder back into null.
 */
#include "platform/dbus/SessionBusAddress.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";

}  // namespace

void SessionBusAddress::KeepFromAutolaunch() {
    const char* address = std::getenv(kVariable);
    if (address && *address) return;
    std::string settled = kNone;
    // Where both libraries would look before launching one: the user's bus of the session.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st;
        // stat follows symbolic links, so a link to a socket counts. A missing path or an ordinary
        // file leaves kNone in place.
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) settled = "unix:path=" + socket;
    }
    ::setenv(kVariable, settled.c_str(), 1);
}

const char* SessionBusAddress::Get() {
    const char* address = std::getenv(kVariable);
    if (!address || !*address || std::strcmp(address, kNone) == 0) return nullptr;
    return address;
}
