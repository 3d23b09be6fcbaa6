// Power transitions through systemd-logind on the system bus.
#pragma once

#include "platform/PowerSystem.h"

class LogindPowerSystem final : public PowerSystem {
public:
    // Granted when logind answers "yes" to CanSuspend / CanHibernate: the transition
    // needs no interactive authorisation.
    bool EnablePowerPrivilege(PowerTransition transition) override;
    // Suspend or Hibernate, not interactive. logind honours sleep inhibitors; `force` is
    // therefore only ever false here.
    void SetSystemPowerState(PowerTransition transition, bool force) override;
};
