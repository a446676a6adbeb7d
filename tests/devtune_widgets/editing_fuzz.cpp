// Hostile input for the widget-free parts of the editing widgets: the stored
// form of word sets and the inspector's documents. Neither may crash, hang or
// allocate without bound; stored word sets read back the same once written.

#include "devtune/widgets_core/color_words.h"
#include "devtune/widgets_core/inspector_document.h"

#include <QByteArray>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Stored word sets accepted by ReadStored are written, read and written again; abort fires unless
// both writes match, so any round-trip drift stops the run. The same bytes are then loaded as an
// inspector document, and each row is asked for its number range and text limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    sardon::devtune::TCollectionColorWords words;
    if (words.ReadStored(bytes)) {
        const QByteArray once = words.WriteStored();
        sardon::devtune::TCollectionColorWords again;
        if (!again.ReadStored(once) || again.WriteStored() != once)
            std::abort();
        // At most four sets are highlighted, each over its own list with commas turned to blanks,
        // so every listed word appears as a separate word.
        for (int i = 0; i < 4 && i < words.Count(); ++i)
            (void)words.HighlightLine(words.Item(i).Words().replace(u',', u' '));
    }

    sardon::devtune::TInspectorDocument doc;
    doc.Load(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    for (int i = 0; i < doc.Count(); ++i) {
        QString error;
        (void)sardon::devtune::TInspectorDocument::NumberRange(doc.Row(i), &error);
        (void)sardon::devtune::TInspectorDocument::TextLimit(doc.Row(i));
    }
    return 0;
}

// Three seeds: indexes 0 and 1 have their own branches, and any other index returns the document
// seed.
extern "C" std::size_t SardonFuzzSeedCount() { return 3; }

extern "C" std::string SardonFuzzSeed(std::size_t i)
{
    if (i == 0) {
        sardon::devtune::TCollectionColorWords words = sardon::devtune::TCollectionColorWords::MemoDefault();
        words.Add(sardon::devtune::TCollectionColorWords::ScriptWindow("go,stop").Item(0));
        return words.WriteStored().toStdString();
    }
    if (i == 1) {
        // One record in the 265-byte layout, with length 3 at byte 9 and the words "abc" from byte
        // 10.
        std::string wide(4 + 265, '\0');
        qToLittleEndian<qint32>(1, wide.data());
        wide[5 + 4] = 3;
        wide.replace(10, 3, "abc");
        return wide;
    }
    // A document with an entity in a name and a non-numeric "максимум" beside a divisor, which
    // takes NumberRange onto its error path.
    return "<Параметры ключ=\"1\" ><Параметр название=\"a&amp;b\" тип=\"список\" значение=\"Да\"><*>Да</*></Параметр>"
           "<Параметр название=\"n\" тип=\"число\" значение=\"1\" максимум=\"x\" делитель=\"10\"/></Параметры>";
}
