// The X server's idle time (MIT-SCREEN-SAVER's XScreenSaverQueryInfo) as an idle
// source for the display of $DISPLAY: sampled no more often than needed (see
// IdlePeriods), each sample on a connection of its own, so that a display that goes
// away is seen as lost rather than ending the process. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/IdlePeriods.h"
#include "platform/IdleSource.h"

class X11IdleSource final : public IdleSource {
public:
    X11IdleSource();
    ~X11IdleSource() override;

    // The idle time in milliseconds; nullopt without a display or the extension, with
    // the reason in Error().
    std::optional<uint64_t> IdleTime();

    std::string Name() const override { return "the X server's idle time"; }
    bool Watch(uint64_t intervalMs) override;
    Wake Wait(const std::vector<int>& otherFds) override;
    const std::string& Error() const override { return error_; }

private:
    std::unique_ptr<IdlePeriods> periods_;
    std::string error_;
};
