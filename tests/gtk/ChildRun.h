// Runs one test of this program again in a child process, with extra environment
// variables (read before GTK starts), and waits for it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs the test named `fullName` ("Suite.Name") of this program with `extraEnv`
// ("NAME=value" each) added to the environment; the child's exit status, or -1 when it
// could not be started or did not end within `limit` (it is then killed).
int RunTestInChild(const std::string& fullName, const std::vector<std::string>& extraEnv,
                   std::chrono::seconds limit = std::chrono::seconds(120));

// "Suite.Name" of the running test.
std::string CurrentTestName();
