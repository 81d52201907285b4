#pragma once

#include <QByteArray>
#include <QString>

namespace sd::labdb {

// Employees' passwords are kept only as salted, slow hashes (Argon2id).
QByteArray hashPassword(const QString &password);
bool passwordMatches(const QByteArray &storedHash, const QString &password);
// Whether a stored hash was made at less than today's cost (or is no
// Argon2id hash): it is made again at the employee's next login.
bool passwordNeedsRehash(const QByteArray &storedHash);

} // namespace sd::labdb
