#include "sitedoc/model/legacy_password.h"

namespace sardon::sitedoc {

namespace {
constexpr unsigned char kClearFlag = 242;
}

std::string UnscrambleLegacyPassword(std::string_view stored)
{
    if (stored.size() <= kLegacyKeyLength || stored.front() != 'A')
        return {};
    const std::string_view key = stored.substr(1, kLegacyKeyLength);
    std::string password;
    std::size_t k = 0;
    // A trailing partial group is what is left of a cut value: it adds nothing.
    for (std::size_t pos = 1 + kLegacyKeyLength; pos + 3 <= stored.size() && k < key.size(); pos += 3, ++k) {
        const auto flag = static_cast<unsigned char>(stored[pos + 1]);
        const char data = stored[pos + 2];
        password += flag == kClearFlag ? data : static_cast<char>(data ^ key[k]);
    }
    return password;
}

} // namespace sardon::sitedoc
