// A journal that several fakes write into, so that a test can check the order of calls
// across them.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CallLog {
    std::vector<std::string> entries;
    // Runs after each entry is added (a test can look at the world at that moment).
    std::function<void(const std::string&)> onAdd;
    void Add(const std::string& entry) {
        entries.push_back(entry);
        if (onAdd) onAdd(entry);
    }
};
