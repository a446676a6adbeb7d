// The backup index is read back from a folder anyone may have edited.
#include "common/core/error.h"
#include "devtune/backup/backup_index.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const auto index = sardon::devtune::backup::ParseIndex(std::string(reinterpret_cast<const char *>(data), size));
        (void)sardon::devtune::backup::IndexXml(index);
    } catch (const sardon::Error &) {
    }
    return 0;
}
