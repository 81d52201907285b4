#pragma once

#include "Balance.h"

#include <memory>

namespace sd {

class Settings;

// The station's balance as the settings choose it (balance/backend): MT-SICS
// on balance/port at balance/baud, the simulated balance, or none. Not yet
// started: the caller connects its signals, then calls start().
std::unique_ptr<Balance> makeBalance(const Settings &settings);

} // namespace sd
