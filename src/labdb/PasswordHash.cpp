/*
 * Wraps libsodium's Argon2id for employee passwords: a self-describing hash string to store, a
 * check against it, a test for strings made at another cost, and a 32-byte key derived under a
 * given salt and returned as hex. Every entry point first calls initSodium(), and all of them
 * encode the password as UTF-8 and use the same cost constants.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace sd::labdb {

namespace {

// Each check is kept at the least that is counted safe for Argon2id
// (19 MiB, 2 passes): tens of milliseconds, while still costing an
// attacker memory and time per guess.
constexpr unsigned long long OpsLimit = 2;
constexpr size_t MemLimit = 19u * 1024u * 1024u;

void initSodium()
{
    // The static initialiser runs sodium_init() only on the first call; later calls only test the
    // kept result.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        qFatal("libsodium could not be initialised");
}

} // namespace

QByteArray hashPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // An empty array tells the caller that hashing did not complete.
    if (crypto_pwhash_str(out, utf8.constData(), utf8.size(), OpsLimit, MemLimit) != 0)
        return {};
    return QByteArray(out);
}

bool passwordMatches(const QByteArray &storedHash, const QString &password)
{
    initSodium();
    if (storedHash.isEmpty())
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(storedHash.constData(), utf8.constData(), utf8.size()) == 0;
}

} // namespace sd::labdb

namespace sd::labdb {

bool passwordNeedsRehash(const QByteArray &storedHash)
{
    initSodium();
    return crypto_pwhash_str_needs_rehash(storedHash.constData(), OpsLimit, MemLimit) != 0;
}

QByteArray passwordLookup(const QString &password, const QByteArray &salt)
{
    initSodium();
    // A shorter salt gives an empty result; only the first crypto_pwhash_SALTBYTES bytes of a
    // longer one are used.
    if (salt.size() < qsizetype(crypto_pwhash_SALTBYTES))
        return {};
    const QByteArray utf8 = password.toUtf8();
    unsigned char out[32];
    if (crypto_pwhash(out, sizeof out, utf8.constData(), utf8.size(),
                      reinterpret_cast<const unsigned char *>(salt.constData()), OpsLimit, MemLimit,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    // The 32 raw bytes become 64 hex characters.
    return QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex();
}

} // namespace sd::labdb
