#pragma once
// The program password kept as a salted PBKDF2-HMAC-SHA256 hash, so that the
// settings file never holds it in a form that can be turned back. The stored
// text reads "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in base64).

#include <QString>

namespace sardon::sitedoc {

class PasswordHash
{
public:
    static constexpr int kIterations = 100000;
    static constexpr int kSaltBytes = 16;
    static constexpr int kHashBytes = 32;
    // Stored hashes naming more iterations than this are refused, so that a
    // damaged or hostile value cannot stall the start of the program.
    static constexpr int kMaxIterations = 10000000;

    // A fresh salt each time: two hashes of one password differ.
    static QString make(const QString &password, int iterations = kIterations);
    // Whether `entry` is the password of `stored`; false for a value that is
    // not in the hash form.
    static bool verify(const QString &stored, const QString &entry);
    static bool isHashForm(const QString &stored);
};

} // namespace sardon::sitedoc
