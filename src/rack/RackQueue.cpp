/*
 * Keeps the list of outstanding rack names read through Rack::Get_Samples and picks places in it
 * for PREV, NEXT and FIND. load() must run before the choosing calls, which all read the list it
 * fills; work orders are padded to WorkOrderDigits before a sample's rack is looked up.
 */
#include "RackQueue.h"

#include "Rack.h"

#include "db/SqlText.h"
#include "db/Values.h"

namespace sd {

RackQueue::RackQueue(Rack &rack)
    : m_rack(rack)
{
}

bool RackQueue::load(const QString &testGroup, const QString &priority)
{
    // Emptied first, so a failed read leaves an empty list and load() returns false.
    m_racks.clear();
    RecordSet rs = m_rack.Get_Samples(trimBlanks(testGroup), priority);
    m_failed = rs.failed();
    for (; !rs.eof(); rs.moveNext())
        m_racks.append(trimBlanks(textOf(rs.value(QStringLiteral("RACK_DESC")))));
    rs.close();
    return !m_racks.isEmpty();
}

int RackQueue::neighbour(const QString &current, const QString &action) const
{
    // With duplicate names indexOf finds the first, so the walk goes on from there.
    const int i = int(m_racks.indexOf(current));
    if (i < 0)
        return -1;
    if (action == u"PREV" && i > 0)
        return i - 1;
    if (action == u"NEXT" && i < m_racks.size() - 1)
        return i + 1;
    return -1;
}

std::optional<int> RackQueue::chooseWithoutAsking(const QString &action, const QString &current,
                                                  bool resultsSaved) const
{
    if (m_racks.isEmpty())
        return std::nullopt;
    if (action == u"PREV" || action == u"NEXT") {
        // After a save PREV starts the queue again, while NEXT goes on to
        // the rack after the one saved where it is still listed.
        const int next = resultsSaved && action == u"PREV" ? -1 : neighbour(current, action);
        // A neighbour with the same name as the current rack also falls back to place 0.
        return next >= 0 && m_racks.at(next) != current ? next : 0;
    }
    if (action == u"FIND" && m_racks.size() == 1)
        return 0;
    return std::nullopt;
}

RackChoice RackQueue::choiceAt(int place) const
{
    RackChoice choice;
    // value() gives an empty name for a place outside the list, while items and current still take
    // the count and the place given.
    choice.rackDesc = m_racks.value(place);
    choice.items = int(m_racks.size());
    choice.current = place;
    return choice;
}

std::optional<QString> RackQueue::workOrderNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > WorkOrderDigits)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    // For "123" eight zeros are put in front and the right eight kept: "00000123". Only the ASCII
    // digits 0 to 9 pass the loop above.
    return (QString(WorkOrderDigits, u'0') + text).right(WorkOrderDigits);
}

QString RackQueue::rackOfSample(const QString &workOrder, const QString &testGroup) const
{
    return m_rack.Sample_Found(workOrder, testGroup);
}

} // namespace sd
