// The whole saver on a private X server in its isolated environment (see
// tests/saver/IsolatedSaver.h), with room for the variables a fault needs (a plugin
// path for a failing camera) and the checks every fault case ends with.
#pragma once

#include <filesystem>

#include "tests/faults/SaverChecks.h"
#include "tests/saver/IsolatedSaver.h"

class FaultySaverTest : public IsolatedSaverTest {
protected:
    // Starts `lumo-brivane` with `arguments` in the isolated environment plus `extra`.
    void StartWith(const std::vector<std::string>& arguments, const IsolatedEnvironment::Variables& extra) {
        IsolatedEnvironment::Variables environment = Environment();
        ASSERT_EQ(IsolatedEnvironment::Problem(environment, home.Path(), runtime.Path(), bus.Address()), "");
        environment.insert(environment.end(), extra.begin(), extra.end());
        pid = ::fork();
        if (pid == 0)
            IsolatedEnvironment::Exec(environment, std::string(LUMO_BINARY_DIR) + "/lumo-brivane", arguments,
                                      home.Path() + "/stderr.txt");
    }
    // Whether the saver still runs; once it ended, its status is kept in `ended`.
    bool Running() {
        if (pid <= 0) return false;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid) return true;
        ended = status;
        pid = -1;
        return false;
    }

    // SIGTERM, then the exit status once the saver ended (-1: it did not end in time, or
    // had ended before).
    int Terminate() {
        if (pid <= 0) return -1;
        ::kill(pid, SIGTERM);
        return WaitForExit(kEndLimit);
    }

    // What every case ends with: no sanitizer report, and the settings whole.
    void ExpectNoReportAndWholeSettings() {
        const std::string errors = StandardError();
        EXPECT_EQ(SaverChecks::SanitizerReport(errors), "") << errors;
        EXPECT_EQ(SaverChecks::SettingsProblem(home.Path() + "/config/lumo-brivane"), "");
    }

    // Generous: a sanitized build shuts down slowly, and a hang is what is caught.
    static constexpr std::chrono::milliseconds kEndLimit{20000};
    int ended = -1;  // the wait status of a saver that ended by itself
};
