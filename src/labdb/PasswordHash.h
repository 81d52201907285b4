#pragma once

#include <QByteArray>
#include <QString>

namespace sd::labdb {

// Employees' passwords are kept only as salted, slow hashes (Argon2id).
QByteArray hashPassword(const QString &password);
bool passwordMatches(const QByteArray &storedHash, const QString &password);

} // namespace sd::labdb
