/*
 * Maps names by exact, case-sensitive comparison, so "Suspend" or an empty name gives
 * PowerActionNone.
 */
#include "platform/dbus/PowerIdleAction.h"

#include "platform/PowerReadings.h"

int32_t PowerIdleAction::FromName(std::string_view name) {
    if (name == "suspend") return PowerActionSleep;
    if (name == "hibernate") return PowerActionHibernate;
    return PowerActionNone;
}
