#pragma once

#include "Balance.h"

namespace sd {

// A station without a balance: weights are typed on the pad only.
class NoBalance : public Balance
{
    Q_OBJECT

public:
    using Balance::Balance;

    QString backendName() const override { return QStringLiteral("none"); }
    void start() override { setConnected(false, NoBalanceMessage); }
    void tare() override { refuse(); }
    void zero() override { refuse(); }

private:
    void refuse()
    {
        QTimer::singleShot(0, this, [this] { emit error(NoBalanceMessage); });
    }
};

} // namespace sd
