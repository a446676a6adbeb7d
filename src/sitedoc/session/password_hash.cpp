/*
 * Makes and checks PBKDF2-HMAC-SHA256 password hashes with OpenSSL, stored as four '$'-joined
 * fields: scheme, iteration count, base64 salt and base64 hash. make() draws a fresh random salt
 * and derives the hash. verify() parses the fields, bounds the iteration count, derives again from
 * the entry and compares the results in constant time.
 */
#include "sitedoc/session/password_hash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace sardon::sitedoc {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray bytes = password.toUtf8();
    QByteArray out(PasswordHash::kHashBytes, '\0');
    // PKCS5_PBKDF2_HMAC returns 1 on success; any other result yields an empty array, which both
    // make() and verify() treat as failure.
    if (PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

} // namespace

QString PasswordHash::make(const QString &password, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    // Without random bytes no hash is made, and an empty string comes back rather than a hash with
    // a fixed salt.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        return {};
    const QByteArray hash = derive(password, salt, iterations);
    if (hash.isEmpty())
        return {};
    return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

bool PasswordHash::isHashForm(const QString &stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool PasswordHash::verify(const QString &stored, const QString &entry)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    // A count outside 1..kMaxIterations is refused before any derivation, so a stored value can
    // never ask for an unbounded amount of work.
    if (!numeric || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Decoding aborts on any bad base64 character, and the stored hash must be exactly kHashBytes
    // long before it is compared.
    if (!salt || !hash || hash.decoded.size() != kHashBytes)
        return false;
    const QByteArray candidate = derive(entry, salt.decoded, iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so the comparison time does not
    // show how much of the entry matched.
    return candidate.size() == kHashBytes && CRYPTO_memcmp(candidate.constData(), hash.decoded.constData(), kHashBytes) == 0;
}

} // namespace sardon::sitedoc
