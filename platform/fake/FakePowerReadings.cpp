/*
 * Each reading is logged before it is answered, so failed ones are recorded too. A failed reading
 * returns FALSE and leaves the output untouched; a successful one writes through the pointer,
 * which must not be null.
 */
#include "platform/fake/FakePowerReadings.h"

BOOL FakePowerReadings::GetScreenSaveTimeout(int32_t* seconds) {
    Record("GetScreenSaveTimeout");
    if (!screenSaveTimeoutReadable) return FALSE;
    *seconds = screenSaveTimeout;
    return TRUE;
}

BOOL FakePowerReadings::GetScreenSaverRunning(int32_t* running) {
    Record("GetScreenSaverRunning");
    *running = screenSaverRunning;
    return TRUE;
}

BOOL FakePowerReadings::GetSystemPowerStatus(uint8_t* status) {
    Record("GetSystemPowerStatus");
    if (!powerStatusReadable) return FALSE;
    *status = acLineStatus;
    return TRUE;
}

BOOL FakePowerReadings::GetCurrentPowerPolicies(IdlePowerPolicy* out) {
    Record("GetCurrentPowerPolicies");
    if (!policyReadable) return FALSE;
    *out = policy;
    return TRUE;
}

HRESULT FakePowerReadings::GetExecutionState(uint32_t* state) {
    Record("GetExecutionState");
    ++executionStateReads;
    *state = executionState;
    return S_OK;
}

// Readable flags and the execution state are not reset here, so a test that changed them must
// restore them itself.
void FakePowerReadings::SetScheme(int32_t action, uint32_t seconds) {
    acLineStatus = AC_LINE_ONLINE;
    policy = IdlePowerPolicy{action, seconds, action, seconds};
    screenSaveTimeout = 0;
    screenSaverRunning = 0;
}
