// In-process instance lock: names held by any FakeInstanceLock of this process.
#pragma once

#include <set>
#include <string>

#include "platform/InstanceLock.h"

class FakeInstanceLock final : public InstanceLock {
public:
    ~FakeInstanceLock() override;
    bool Acquire(const std::string& name) override;

private:
    std::string held_;
};
