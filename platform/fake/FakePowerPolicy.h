// Power policy for tests: a settable delay and action, and a record of the questions.
#pragma once

#include <cstdint>

#include "app/PowerPolicy.h"
#include "platform/fake/CallLog.h"

class FakePowerPolicy final : public PowerPolicy {
public:
    explicit FakePowerPolicy(CallLog* log = nullptr) : log_(log) {}
    int32_t GetStandbyDelay(int32_t& action) override;

    int32_t delay = 0;
    int32_t idleAction = 0;
    int questions = 0;

private:
    CallLog* log_;
};
