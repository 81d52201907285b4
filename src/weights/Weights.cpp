#include "Weights.h"

namespace sd {

QString Weights::Rating_Strings(const QString &) const
{
    return {};
}

QString Weights::Get_Rating_String(const QString &) const
{
    return {};
}

qint16 Weights::Field_Value_Get(const QString &) const
{
    return 0;
}

void Weights::Field_Value_Set(const QString &, qint16)
{
}

} // namespace sd
