// The power transitions the saver may request at exit.
#pragma once

enum class PowerTransition {
    Standby,    // sleep: suspend to RAM
    Hibernate,  // suspend to disk
};

class PowerSystem {
public:
    virtual ~PowerSystem() = default;
    // Makes the right to perform `transition` effective for this process. False when the
    // process may not perform it (then the caller performs nothing). Main thread.
    virtual bool EnablePowerPrivilege(PowerTransition transition) = 0;
    // Asks the system for the transition. `force` false lets other programs object.
    // The result is not reported: the caller does not examine it. Main thread.
    virtual void SetSystemPowerState(PowerTransition transition, bool force) = 0;
};
