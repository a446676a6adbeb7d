#pragma once
// The maker's web site, opened by every program's web button and shown by
// its about window. One placeholder for the whole suite (a reserved
// .example name, which opens nobody else's site), for an installation to
// set to its real address.

#include <QString>

namespace sardon {

inline QString makerWebAddress()
{
    return QStringLiteral("https://www.kavrel.example/sardon/");
}

} // namespace sardon
