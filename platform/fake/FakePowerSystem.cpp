/*
 * Answers privilege requests from a settable flag and writes each request down as a line of text,
 * so a test can check both the calls and their order.
 */
#include "platform/fake/FakePowerSystem.h"

namespace {
const char* NameOf(PowerTransition t) { return t == PowerTransition::Standby ? "standby" : "hibernate"; }
}  // namespace

bool FakePowerSystem::EnablePowerPrivilege(PowerTransition transition) {
    calls.push_back(std::string("privilege ") + NameOf(transition));
    return privilegeGranted;
}

void FakePowerSystem::SetSystemPowerState(PowerTransition transition, bool force) {
    calls.push_back(std::string("transition ") + NameOf(transition) + " force=" + (force ? "1" : "0"));
}
