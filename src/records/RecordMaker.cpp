/*
 * Looks up the maker registered for a station's record kind and calls it; an unregistered kind
 * yields nullptr.
 */
#include "RecordMaker.h"

#include "TestRecord.h"

namespace sd {

void RecordMaker::add(RecordKind kind, Make make)
{
    // Adding a kind again replaces its earlier maker.
    m_makers[kind] = std::move(make);
}

std::unique_ptr<TestRecord> RecordMaker::make(const StationType &type) const
{
    const auto maker = m_makers.find(type.record());
    return maker == m_makers.end() ? nullptr : maker->second();
}

} // namespace sd
