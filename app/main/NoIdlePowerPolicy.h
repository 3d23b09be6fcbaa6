// The power scheme until the saver reads the real one: no idle action, so no power
// timer is armed.
#pragma once

#include <cstdio>

#include "app/PowerPolicy.h"

class NoIdlePowerPolicy final : public PowerPolicy {
public:
    explicit NoIdlePowerPolicy(bool verbose) : verbose_(verbose) {}
    int32_t GetStandbyDelay(int32_t& action) override {
        action = 0;
        if (verbose_) std::fprintf(stderr, "lumo-brivane: no power timer: the power scheme is not read yet\n");
        return 0;
    }

private:
    bool verbose_;
};
