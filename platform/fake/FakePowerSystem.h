// Power system for tests: a settable privilege, and a record of what was asked.
#pragma once

#include <string>
#include <vector>

#include "platform/PowerSystem.h"

class FakePowerSystem final : public PowerSystem {
public:
    bool EnablePowerPrivilege(PowerTransition transition) override;
    void SetSystemPowerState(PowerTransition transition, bool force) override;

    bool privilegeGranted = true;
    // "privilege standby", "transition hibernate force=0", ... in call order.
    std::vector<std::string> calls;
};
