#pragma once

#include <QList>
#include <QString>

namespace sd {

// One entry of a connection's provider message list: the native error
// number (0 for purely informational entries) and its text.
struct ProviderMessage
{
    qint32 number = 0;
    QString description;
    QString sqlState;

    bool operator==(const ProviderMessage &) const = default;
};

using ProviderMessages = QList<ProviderMessage>;

} // namespace sd
