#pragma once

#include "rack/TestRecord.h"

namespace sd {

// The weight of one sample bottle for a weighed test group. It answers the
// rating calls of the screening record with empty results.
class Weights : public TestRecord
{
public:
    Weights() = default;

    QString Rating_Strings(const QString &sType) const override;
    QString Get_Rating_String(const QString &sField) const override;
    qint16 Field_Value_Get(const QString &sField) const override;
    void Field_Value_Set(const QString &sField, qint16 iValue) override;
};

} // namespace sd
