/*
 * Counts each question, then answers with the values a test set.
 */
#include "platform/fake/FakePowerPolicy.h"

int32_t FakePowerPolicy::GetStandbyDelay(int32_t& action) {
    ++questions;
    if (log_) log_->Add("GetStandbyDelay");
    action = idleAction;
    return delay;
}
