#pragma once

#include "station/StationType.h"

#include <functional>
#include <map>
#include <memory>

namespace sd {

class TestRecord;

// Makes the test record a rack slot holds, by the kind of the station it
// is loaded at. The record kinds sit above this layer: the program
// registers how each kind is made (add); a kind with no maker, or a
// station whose kind has no record, gets none.
class RecordMaker
{
public:
    using Make = std::function<std::unique_ptr<TestRecord>()>;

    void add(RecordKind kind, Make make);
    std::unique_ptr<TestRecord> make(const StationType &type) const;

private:
    std::map<RecordKind, Make> m_makers;
};

} // namespace sd
