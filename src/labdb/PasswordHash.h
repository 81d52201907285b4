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

// The login's lookup value of a password (hex): Argon2id at the same cost
// as a stored hash, under the file's one login salt. It picks the one
// employee whose own hash the login then checks, so a login costs two
// checks however many employees there are; a guess against the file costs
// the same Argon2id, though it then answers for every employee at once.
// Empty for an empty salt.
QByteArray passwordLookup(const QString &password, const QByteArray &salt);

} // namespace sd::labdb
