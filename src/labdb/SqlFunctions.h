#pragma once

struct sqlite3;

namespace sd::labdb {

class LabEngine;

// Registers the functions the procedures and the station's texts call:
// T-SQL's charindex, getdate, isnull and len, the password functions, and
// raise_error(number, text), which ends the running statement with a
// provider message of that number through `engine`.
void registerFunctions(sqlite3 *db, LabEngine *engine);

} // namespace sd::labdb
