/*
 * Turns argv and the xscreensaver variable into one CommandLine. The window variable is read
 * first, then one pass over the arguments fills the fields, and checks across options follow once
 * the pass is done. The first problem found stays in `error` and stops the pass, so callers must
 * look at it before using the rest. Under --on-idle, marks kept per argv position decide what is
 * passed on to the copies.
 */
#include "app/main/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/IdleWatcher.h"

// Since 0 means failure, "0" itself is refused too. A bare "0x" is too short to count as
// hexadecimal and fails the decimal digit test.
unsigned long ParseWindowId(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Checked before the conversion because strtoull would accept leading blanks and a sign.
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return 0;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    // X window ids have 29 bits.
    if (errno != 0 || value > 0x1FFFFFFFull) return 0;
    return static_cast<unsigned long>(value);
}

CommandLine ParseCommandLine(int argc, char** argv, const char* xscreensaverWindow) {
    CommandLine cl;
    if (xscreensaverWindow) {
        cl.hack = true;
        cl.hackWindow = ParseWindowId(xscreensaverWindow);
        if (cl.hackWindow == 0) cl.error = std::string("XSCREENSAVER_WINDOW is no window id: ") + xscreensaverWindow;
    }
    // Indexed like argv, so an option and its separate value each have their own mark.
    std::vector<bool> onIdleToken(static_cast<size_t>(argc > 0 ? argc : 0), false);
    // Options the watcher keeps for itself rather than handing to its copies.
    std::vector<bool> watcherToken(static_cast<size_t>(argc > 0 ? argc : 0), false);
    bool lockGiven = false, noLockGiven = false;
    // A bad window variable has already set the error, in which case no argument is read.
    for (int i = 1; i < argc && cl.error.empty(); ++i) {
        const std::string arg = argv[i];
        if (arg == "--on-idle" || arg.rfind("--on-idle=", 0) == 0) {
            // The delay is optional: the next argument when it is a number.
            cl.onIdle = true;
            onIdleToken[static_cast<size_t>(i)] = true;
            std::string seconds;
            // "--on-idle=" is ten characters long, so the rest is the delay.
            if (arg != "--on-idle") seconds = arg.substr(10);
            else if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') seconds = argv[++i];
            onIdleToken[static_cast<size_t>(i)] = true;
            // A bare --on-idle skips the parse and leaves onIdleSeconds at 0, which stands for the
            // desktop's delay.
            if (arg != "--on-idle" || !seconds.empty()) {
                const auto value = IdleWatcher::ParseDelay(seconds.c_str());
                if (!value) cl.error = "--on-idle wants whole seconds above 0, for example 300, not \"" + seconds + "\"";
                else cl.onIdleSeconds = *value;
            }
            continue;
        }
        // The hack options have a single dash, so they must be matched before the test below that
        // sends everything without "--" to the plain arguments.
        if (arg == "-root") {
            cl.hack = cl.hackRoot = true;
            continue;
        }
        if (arg == "-window") {
            cl.hack = cl.hackOwnWindow = true;
            continue;
        }
        if (arg == "-fps") {
            cl.hack = cl.stats = true;
            continue;
        }
        if (arg == "-window-id") {
            cl.hack = cl.hackWindowGiven = true;
            if (i + 1 >= argc) {
                cl.error = "-window-id needs a window id";
                break;
            }
            const std::string id = argv[++i];
            cl.hackWindow = ParseWindowId(id);
            if (cl.hackWindow == 0) cl.error = "-window-id wants a window id, 0x... or decimal, not \"" + id + "\"";
            continue;
        }
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            cl.arguments.push_back(arg);
            continue;
        }
        std::string name = arg, value;
        bool hasValue = false;
        const size_t eq = arg.find('=');
        // Splits at the first "=": "--window=800x600" gives the name "--window" and the value
        // "800x600". A value may itself contain "=".
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Takes the value after "=" or else the next argument. In the second case it moves `i` on,
        // so the loop does not read the value as an option.
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc) {
                cl.error = name + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        if (name == "--show-for") {
            watcherToken[static_cast<size_t>(i)] = true;
            if (takeValue()) {
                // takeValue may have moved `i`: "--show-for 60" marks two positions,
                // "--show-for=60" the same one twice.
                watcherToken[static_cast<size_t>(i)] = true;
                // Nine digits at most keep atoi within int: 999999999 is below 2147483647.
                const bool digits = !value.empty() && value.size() <= 9 &&
                                    value.find_first_not_of("0123456789") == std::string::npos;
                if (!digits) cl.error = "--show-for wants whole seconds, for example 300 (0: until you return), not "" + value + """;
                else cl.showFor = std::atoi(value.c_str());
            }
        }
        else if (name == "--lock") { lockGiven = true; cl.lock = LockChoice::Always; }
        else if (name == "--no-lock") { noLockGiven = true; cl.lock = LockChoice::Never; }
        else if (name == "--verbose") cl.verbose = true;
        else if (name == "--stats") cl.stats = true;
        else if (name == "--help") cl.help = true;
        else if (name == "--list-cameras") cl.listCameras = true;
        else if (name == "--version") cl.version = true;
        else if (name == "--data-dir") { if (takeValue()) cl.dataDir = value; }
        else if (name == "--camera") { if (takeValue()) cl.camera = value; }
        else if (name == "--monitor") {
            if (takeValue()) {
                const bool digits = !value.empty() && value.size() <= 2 &&
                                    value.find_first_not_of("0123456789") == std::string::npos;
                // Text that is no number becomes -1 and fails the same range check as a number
                // that is too high.
                const int index = digits ? std::atoi(value.c_str()) : -1;
                if (index < 0 || index >= IdleWatcher::kMostMonitors)
                    cl.error = "--monitor wants a monitor number from 0 to " +
                               std::to_string(IdleWatcher::kMostMonitors - 1);
                else
                    cl.monitor = index;
            }
        }
        else if (name == "--window") {
            if (takeValue()) {
                int w = 0, h = 0;
                char tail = 0;
                // `tail` catches leftovers: "1024x768" converts two items, "1024x768p" three, and
                // only two is accepted.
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
    if (cl.error.empty() && lockGiven && noLockGiven) cl.error = "--lock and --no-lock do not go together";
    // This tests whether showFor was given, not its value, so "--show-for 0" is refused as well.
    if (cl.error.empty() && cl.hack && (cl.showFor || lockGiven || noLockGiven))
        cl.error = "--show-for, --lock and --no-lock do not go with the xscreensaver hack options";
    // The copies get whatever is unmarked, in its order: "--on-idle 300 --camera any --show-for
    // 60" leaves "--camera", "any". Options such as --lock and --verbose go to the watcher and the
    // copies alike.
    if (cl.onIdle && cl.error.empty()) {
        if (cl.hack) cl.error = "--on-idle does not go with the xscreensaver hack options";
        else if (!cl.arguments.empty()) cl.error = "--on-idle starts the saver itself: give it no mode (\"" + cl.arguments[0] + "\")";
        else if (cl.monitor >= 0) cl.error = "--monitor is for the copies that --on-idle starts";
        // The watcher times its shows itself: the copies get no show time.
        for (int i = 1; i < argc; ++i)
            if (!onIdleToken[static_cast<size_t>(i)] && !watcherToken[static_cast<size_t>(i)])
                cl.saverOptions.push_back(argv[i]);
    }
    if (cl.hack) {
        // -window: a trying-out window of the default size unless --window gave one.
        if (cl.hackOwnWindow && cl.windowWidth == 0) {
            cl.windowWidth = 1024;
            cl.windowHeight = 768;
        }
        // Put in front so that it is argument 1 even when other plain arguments were given.
        cl.arguments.insert(cl.arguments.begin(), "s");
    }
    return cl;
}
