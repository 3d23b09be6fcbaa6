// The X server's idle time (MIT-SCREEN-SAVER's XScreenSaverQueryInfo) as an idle
// source for the display of $DISPLAY: sampled no more often than needed (see
// IdlePeriods). One connection serves the source's whole life (a server whose last
// client leaves resets, and its idle time with it); a display that goes away is seen as
// lost rather than ending the process. The X server knows nothing of programs that hold
// idle off: given IdleInhibitors, the source asks them at each sample and reports no idle
// while one is present (see InhibitedIdlePeriods). Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/InhibitedIdlePeriods.h"
#include "platform/IdleInhibitors.h"
#include "platform/IdleSource.h"

class X11IdleSource final : public IdleSource {
public:
    X11IdleSource();
    ~X11IdleSource() override;
    X11IdleSource(const X11IdleSource&) = delete;
    X11IdleSource& operator=(const X11IdleSource&) = delete;

    // The idle time in milliseconds; nullopt without a display or the extension, or once
    // the display went away, with the reason in Error(). The first call connects.
    std::optional<uint64_t> IdleTime();
    // Asks `inhibitors` (null: none; it must outlive the source) at each sample from the
    // next Wait on, and wakes when its descriptor becomes readable.
    void HonourInhibitors(IdleInhibitors* inhibitors) { inhibitors_ = inhibitors; }

    std::string Name() const override { return "the X server's idle time"; }
    bool Watch(uint64_t intervalMs) override;
    Wake Wait(const std::vector<int>& otherFds) override;
    const std::string& Error() const override { return error_; }

    // The connection (defined with the X code).
    struct Connection;

private:
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<InhibitedIdlePeriods> periods_;
    IdleInhibitors* inhibitors_ = nullptr;
    std::string error_;
};
