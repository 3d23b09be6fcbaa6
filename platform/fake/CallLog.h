// A journal that several fakes write into, so that a test can check the order of calls
// across them.
#pragma once

#include <string>
#include <vector>

struct CallLog {
    std::vector<std::string> entries;
    void Add(const std::string& entry) { entries.push_back(entry); }
};
