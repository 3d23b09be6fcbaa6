// Power readings for tests: each value settable, each reading able to fail, every
// question recorded.
#pragma once

#include "platform/PowerReadings.h"
#include "platform/fake/CallLog.h"

class FakePowerReadings final : public PowerReadings {
public:
    explicit FakePowerReadings(CallLog* log = nullptr) : log_(log) {}

    BOOL GetScreenSaveTimeout(int32_t* seconds) override;
    BOOL GetScreenSaverRunning(int32_t* running) override;
    BOOL GetSystemPowerStatus(uint8_t* acLineStatus) override;
    BOOL GetCurrentPowerPolicies(IdlePowerPolicy* policy) override;
    HRESULT GetExecutionState(uint32_t* state) override;

    // On mains with `action` after `seconds` of idle time, no screen saver running:
    // a delay of `seconds` × 1000 ms.
    void SetScheme(int32_t action, uint32_t seconds);

    int32_t screenSaveTimeout = 0;
    bool screenSaveTimeoutReadable = true;
    int32_t screenSaverRunning = 0;
    uint8_t acLineStatus = AC_LINE_ONLINE;
    bool powerStatusReadable = true;
    IdlePowerPolicy policy;
    bool policyReadable = true;
    uint32_t executionState = 0;
    int executionStateReads = 0;

private:
    void Record(const char* call) {
        if (log_) log_->Add(call);
    }
    CallLog* log_;
};
