#pragma once

#include <QStringList>

namespace sd::labdb {

// Runs `init TARGET` or `exec TARGET STATEMENT` on a server; the exit code.
int serverCommand(const QStringList &args);

} // namespace sd::labdb
