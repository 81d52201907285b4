#include "PrtCount.h"

namespace sd {

QString PrtCount::Rating_Strings(const QString &) const
{
    return {};
}

QString PrtCount::Get_Rating_String(const QString &) const
{
    return {};
}

qint16 PrtCount::Field_Value_Get(const QString &) const
{
    return 0;
}

void PrtCount::Field_Value_Set(const QString &, qint16)
{
}

} // namespace sd
