#pragma once

#include <QStringList>

namespace sd::labdb {

// Whether the tool's target is a PostgreSQL server rather than a file.
bool namesServer(const QString &target);

// Runs `init TARGET` or `exec TARGET STATEMENT` on a server; the exit code.
int serverCommand(const QStringList &args);

} // namespace sd::labdb
