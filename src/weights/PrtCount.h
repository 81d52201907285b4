#pragma once

#include "rack/TestRecord.h"

namespace sd {

// The particle-count test of the sample on one rack slot. It has no
// ratings: the rating calls answer with empty results.
class PrtCount : public TestRecord
{
public:
    PrtCount() = default;

    QString Rating_Strings(const QString &sType) const override;
    QString Get_Rating_String(const QString &sField) const override;
    qint16 Field_Value_Get(const QString &sField) const override;
    void Field_Value_Set(const QString &sField, qint16 iValue) override;
};

} // namespace sd
