// sway's tree of outputs, workspaces and windows (swaymsg -t get_tree) and the window of
// a given title in it.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

// The node of `node`'s tree named `name`, or null.
inline const nlohmann::json* FindNode(const nlohmann::json& node, const std::string& name) {
    if (node.value("name", std::string()) == name) return &node;
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (!node.contains(children)) continue;
        for (const auto& child : node[children])
            if (const nlohmann::json* found = FindNode(child, name)) return found;
    }
    return nullptr;
}

// The tree of the sway whose IPC socket is `ipc`; discarded when swaymsg gave none.
inline nlohmann::json SwayTree(const std::string& ipc) {
    const std::string command = "/usr/bin/swaymsg -s '" + ipc + "' -t get_tree 2>/dev/null";
    std::string text;
    if (std::FILE* out = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
        ::pclose(out);
    }
    return nlohmann::json::parse(text, nullptr, false);
}

// The window titled `title` in that sway's tree once it is there; null after `limit`.
inline nlohmann::json WaitForSwayWindow(const std::string& ipc, const std::string& title,
                                        std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        const nlohmann::json tree = SwayTree(ipc);
        if (const nlohmann::json* node = tree.is_discarded() ? nullptr : FindNode(tree, title)) return *node;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return nullptr;
}
