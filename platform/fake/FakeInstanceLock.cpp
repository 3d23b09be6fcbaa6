/*
 * Keeps one process-wide set of held names, so a second object asking for a taken name is refused;
 * destruction gives the name back.
 */
#include "platform/fake/FakeInstanceLock.h"

namespace {
std::set<std::string>& HeldNames() {
    static std::set<std::string> names;
    return names;
}
}  // namespace

FakeInstanceLock::~FakeInstanceLock() {
    if (!held_.empty()) HeldNames().erase(held_);
}

bool FakeInstanceLock::Acquire(const std::string& name) {
    if (held_ == name) return true;
    if (!HeldNames().insert(name).second) return false;
    held_ = name;
    return true;
}
