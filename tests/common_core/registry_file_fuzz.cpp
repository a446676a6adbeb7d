// Any bytes given as the settings file: parsing never crashes, and whatever
// parses comes back the same after being written out and read again.

#include "common/core/registry_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace sardon::registry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Hive first;
    try {
        first = parseRegistryFile(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const ERegistryFileError &) {
        return 0;
    }
    const QByteArray written = serializeRegistryFile(first);
    try {
        if (serializeRegistryFile(parseRegistryFile(written)) != written)
            std::abort();
    } catch (const ERegistryFileError &) {
        std::abort();
    }
    return 0;
}

extern "C" size_t SardonFuzzSeedCount()
{
    return 3;
}

extern "C" std::string SardonFuzzSeed(size_t index)
{
    switch (index) {
    case 0:
        return "[Software\\KAVREL\\SARDON\\R7700\\PlugIns\\Devtune]\n\"Top\"=dword:00000064\n"
               "\"Login\"=\"\xD0\xBE\xD0\xBF \\\"q\\\" \\x01\"\n\"FontBold\"=\"\"\n";
    case 1:
        return "; hand\r\n[\\SOFTWARE\\KAVREL\\]\r\nIPORT=3001\r\n\"B\"=hex:00,ff,7f\r\n[a\\b]\n";
    default:
        return "[Software]\n\"A\"=DWORD:ffffffff\n\"\"=\"\\\\\"\n";
    }
}
