#pragma once

#include <QString>
#include <QVariant>

namespace sd {

// How the records read a value of any kind: a column value, or a value
// handed in by a window. A null value is an invalid (or null) QVariant.

inline bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

inline bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// The value as text; null gives empty text.
inline QString textOf(const QVariant &value)
{
    return isNull(value) ? QString() : value.toString();
}

} // namespace sd
