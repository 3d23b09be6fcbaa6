// The readings the power policy turns into a standby delay: the user's screen-saver
// timeout, whether a screen saver is running, the power source, the idle action and
// timeout of the power settings for mains and for battery, and whether anything holds
// the system awake. Each reading either succeeds or says it could not be made.
//
// Threads: main thread only. Each call reads afresh; nothing is cached.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

// Idle actions of a power scheme.
inline constexpr int32_t PowerActionNone = 0;
inline constexpr int32_t PowerActionSleep = 2;
inline constexpr int32_t PowerActionHibernate = 3;

// AC line status values.
inline constexpr uint8_t AC_LINE_OFFLINE = 0;
inline constexpr uint8_t AC_LINE_ONLINE = 1;
inline constexpr uint8_t AC_LINE_UNKNOWN = 255;

// Execution state bits.
inline constexpr uint32_t ES_SYSTEM_REQUIRED = 0x00000001;
inline constexpr uint32_t ES_DISPLAY_REQUIRED = 0x00000002;

struct IdlePowerPolicy {
    int32_t acAction = PowerActionNone;  // on mains
    uint32_t acTimeoutSeconds = 0;
    int32_t dcAction = PowerActionNone;  // on battery
    uint32_t dcTimeoutSeconds = 0;
};

class PowerReadings {
public:
    virtual ~PowerReadings() = default;
    // The user's idle delay before the screen saver starts, in seconds, into `*seconds`;
    // FALSE when it cannot be read.
    virtual BOOL GetScreenSaveTimeout(int32_t* seconds) = 0;
    // Non-zero into `*running` when a screen saver is reported as running; FALSE when it
    // cannot be asked (`*running` is left as it is).
    virtual BOOL GetScreenSaverRunning(int32_t* running) = 0;
    // The AC line status (AC_LINE_*) into `*acLineStatus`; FALSE when the power status
    // cannot be read at all.
    virtual BOOL GetSystemPowerStatus(uint8_t* acLineStatus) = 0;
    // The idle actions (PowerAction*; any other value means none) and timeouts in seconds
    // for mains and battery into `*policy`; FALSE when no power settings can be read.
    virtual BOOL GetCurrentPowerPolicies(IdlePowerPolicy* policy) = 0;
    // The system execution state into `*state`: ES_SYSTEM_REQUIRED while something holds
    // the system awake (blocks sleep or idle). A failure code when it cannot be read
    // (`*state` is then left as it is).
    virtual HRESULT GetExecutionState(uint32_t* state) = 0;
};
