#pragma once

#include <QString>

namespace sd::labdb {

// The password for sampledesk-labdb password: typed at a terminal without
// echo (after a prompt on standard error), or the first line of standard
// input when that is no terminal. Never on the command line, where every
// user of the machine could read it.
QString readPasswordInput();

} // namespace sd::labdb
