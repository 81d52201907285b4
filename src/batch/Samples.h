#pragma once

#include <QString>
#include <QVariant>

namespace sd {

// One sample position of an instrument batch. Only Batch creates them.
// Values that may be a number, a text or null are QVariants (null: invalid).
class Samples
{
public:
    QVariant Emp_Num() const { return m_empNum; }
    void setEmp_Num(const QVariant &value) { m_empNum = value; }
    QString Sample_Type() const { return m_sampleType; }
    void setSample_Type(const QString &value) { m_sampleType = value; }
    qint16 Position() const { return m_position; }
    void setPosition(qint16 value) { m_position = value; }
    QVariant Weight() const { return m_weight; }
    void setWeight(const QVariant &value) { m_weight = value; }
    QVariant Batch_Id() const { return m_batchId; }
    void setBatch_Id(const QVariant &value) { m_batchId = value; }
    // The sample's lab number; null or blank for an empty position.
    QVariant Sample_ID() const { return m_sampleId; }
    void setSample_ID(const QVariant &value) { m_sampleId = value; }

private:
    QVariant m_empNum;
    QString m_sampleType;
    qint16 m_position = 0;
    QVariant m_weight;
    QVariant m_batchId;
    QVariant m_sampleId;
};

} // namespace sd
