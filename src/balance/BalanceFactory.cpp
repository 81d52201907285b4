/*
 * Picks the balance that the settings' backend text names and builds it.
 */
#include "BalanceFactory.h"

#include "NoBalance.h"
#include "SicsBalance.h"
#include "SimulatedBalance.h"

#include "db/Settings.h"

namespace sd {

std::unique_ptr<Balance> makeBalance(const Settings &settings)
{
    const QString backend = settings.balanceBackend();
    if (backend == Settings::SicsBalanceBackend)
        return std::make_unique<SicsBalance>(settings.balancePort(), settings.balanceBaud());
    if (backend == Settings::SimulatedBalanceBackend)
        return std::make_unique<SimulatedBalance>();
    // Any other backend text, an empty one included, gives the balance that refuses tare and zero.
    return std::make_unique<NoBalance>();
}

} // namespace sd
