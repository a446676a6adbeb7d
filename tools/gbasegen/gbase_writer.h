#pragma once
// Writes the files of a graphic base from plan records: "ghbase.dat" and per
// plan the "m", "e", "y" and "k" files and the picture. The graphic editor of the
// workstation writes real bases; this writer serves tests, benchmarks and the demo.

#include "gbase_description.h"

#include <QByteArray>
#include <QString>

namespace sardon::sitedoc::gen {

// One record of an "e" file.
struct ReaderFileEntry
{
    std::int32_t address = 0;
    std::int32_t number = 0;
    std::int32_t placed = 0;             // < 0: no placement follows
    std::int32_t value = 0;
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    std::string typeName;
    DevicePlace place;
};
using ReaderGroup = std::vector<ReaderFileEntry>;

struct WriteOptions
{
    // Added to the outline point and detector mark numbers stored in the file:
    // the reader renumbers them, so bases whose numbers do not start at 1 load alike.
    std::int32_t numberShift = 0;
};

QByteArray indexFile(std::int32_t planCount);
QByteArray planFile(const TMapRec &plan, const WriteOptions &options = {});
// The reader groups of a plan: one group per device with placed readers.
std::vector<ReaderGroup> readerGroups(const TMapRec &plan);
QByteArray readerFile(const std::vector<ReaderGroup> &groups);
QByteArray outsideLoopFile(const TMapRec &plan, const WriteOptions &options = {});
// Directory with one entry per ShlRec; kind 18 for loops that carry a route.
QByteArray extensionFile(const TMapRec &plan);
bool hasRoute(const ShlRec &loop);

class GraphicBaseWriter
{
public:
    // Writes every file of the base into directory (created when missing).
    // Optional files are written only when they have content. Throws
    // sardon::Error naming what could not be written.
    static void write(const QString &directory, const BaseSpec &base, const WriteOptions &options = {});
    static void writeFile(const QString &path, const QByteArray &bytes);
};

} // namespace sardon::sitedoc::gen
