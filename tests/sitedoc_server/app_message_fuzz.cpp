// Fuzzes what the client role does with a received application message: the
// 144-byte header, the file list and every listed name.

#include "sitedoc/server/app_message.h"
#include "sitedoc/server/base_file_writer.h"

#include <cstdint>
#include <string>

using namespace sardon::sitedoc::server;

extern "C" size_t SardonFuzzSeedCount()
{
    return 1;
}

extern "C" std::string SardonFuzzSeed(size_t)
{
    TAppMessage message;
    message.kind = message_kind::Files;
    message.senderName = kBaseKeeperName;
    appendListedFile(message.payload, "ghbase.dat", QByteArray(220, '\0'));
    appendListedFile(message.payload, "../m1.dat", "x");
    appendListedFile(message.payload, "\xCF\xEB\xE0\xED.txt", "plain");
    appendListedFile(message.payload, "m1.dat", QByteArray(40, 'm'));
    return message.encode().toStdString();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto message = TAppMessage::decode(bytes);
    if (!message)
        return 0;
    const TFileList list = parseFileList(message->payload);
    for (const TListedFile &file : list.files) {
        if (file.offset < 0 || file.size < 0 || file.offset + file.size > message->payload.size())
            __builtin_trap();
        const auto name = classifyBaseFileName(file.name);
        if (!name)
            continue;
        // An accepted name is a file of the base folder and nothing else.
        if (name->fileName.isEmpty() || name->fileName.contains(QLatin1Char('/'))
            || name->fileName.contains(QLatin1Char('\\')) || name->fileName.startsWith(QLatin1Char('.')))
            __builtin_trap();
        for (const QChar c : name->fileName)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                __builtin_trap();
    }
    return 0;
}
