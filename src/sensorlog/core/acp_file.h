#pragma once
// Loading and saving .acp data files, and appending settings records to them.

#include "common/core/error.h"
#include "sensorlog/core/UAcpRecords.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace sardon::sensorlog {

// Failures of the file operations: the operation "CreateOrOpenAcpFile" and a
// Russian text, so message() reads "CreateOrOpenAcpFile: Не наш файл".
class EAcpFileError : public sardon::Error
{
public:
    explicit EAcpFileError(const char *text);
};

inline constexpr char kAcpFileOperation[] = "CreateOrOpenAcpFile";
inline constexpr char kAcpReadErrorText[] = "Ошибка чтения";
inline constexpr char kAcpForeignFileText[] = "Не наш файл";
// A file that cannot be created or written (no text of the system covers it).
inline constexpr char kAcpWriteErrorText[] = "Ошибка записи";
// A data file that names a FIFO, a device or a folder: reading it could wait
// for ever or never end.
inline constexpr char kAcpNotRegularText[] = "Это не обычный файл (канал, устройство или каталог)";

// Texts of the windows that show loading and saving.
inline constexpr char kAcpLoadWindowTitle[] = "Просмотр АЦП. Загрузка данных";
inline constexpr char kAcpLoadWindowLine1[] = "Загрузка данных из файла. Действие может занять";
inline constexpr char kAcpLoadWindowLine2[] = "несколько минут. Пожалуйста, подождите...";
inline constexpr char kAcpSaveWindowTitle[] = "sensorlog [сохранение в файл]";
inline constexpr char kAcpFileFilter[] = "Файлы с АЦП статистикой|*.acp";

// Progress of a load (file bytes) or a save (history bytes walked). Reports
// are throttled by time: at most one every kAcpProgressIntervalMs, plus one
// at the end, so a window can repaint without slowing large files down.
struct AcpProgress {
    std::int64_t done = 0;
    std::int64_t total = 0;
    int percent() const { return total > 0 ? static_cast<int>((done * 100 + total / 2) / total) : 100; }
};
using AcpProgressFn = std::function<void(const AcpProgress &)>;
inline constexpr int kAcpProgressIntervalMs = 50;

// Where a reader of a file that grows stands: past the last whole record
// taken, and which file and bytes it read, so that a file replaced or
// rewritten meanwhile is told from one that only grew. The file's identity
// (device and inode) and two samples of what was read (its first bytes and
// those just before offset) are compared at the next read.
struct AcpReadMark {
    std::int64_t offset = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    QByteArray head;
    QByteArray tail;
};
// The length of each sample.
inline constexpr int kAcpMarkSample = 4096;

// What a load that succeeded found besides the records it took.
struct AcpLoadReport {
    bool created = false;              // the file was missing and has been created
    std::int64_t malformedRecords = 0; // kind-1/2/3 records too short for their kind, skipped
    std::int64_t endOffset = 0;        // file offset after the last whole record taken
    AcpReadMark mark;                  // where readAcpFileFrom goes on (at endOffset)
};

// Reads the file into the store (emptied first). A missing file is created
// with a header and the store is left as it was. A path that names no
// regular file is refused (kAcpNotRegularText) without waiting on it. Any
// error throws EAcpFileError, ends the load and keeps what was loaded before
// it.
AcpLoadReport LoadAcpFile(TSensorRecords &store, const QString &path, const AcpProgressFn &progress = {});

// Takes the whole records the file gained past mark (of an earlier load or
// read) into the store as it stands, up to upTo when that is not negative; a
// record still being written is left for the next call, and mark moves past
// what was taken. Returns false, leaving mark as it was, when the file is no
// longer the one read (another file under the name, cut back, or rewritten
// in place with other bytes before the old end) and must be loaded afresh.
// Read failures throw EAcpFileError.
bool readAcpFileFrom(TSensorRecords &store, const QString &path, AcpReadMark &mark, std::int64_t upTo = -1);
// The same over bytes already in memory (the whole file, header included).
AcpLoadReport loadAcpBytes(TSensorRecords &store, std::span<const std::uint8_t> bytes);

// Appends a settings record stamped with time to the file (its header is not
// checked), then records the same event in the store with zone 0. The store
// is not touched when the file cannot be written (EAcpFileError).
//
// With the mark of a reader of that file, the store takes the record from
// the file instead, together with whatever others appended before it, and
// the mark moves past it: a later readAcpFileFrom does not take it twice.
void AppendSensorSettings(TSensorRecords &store, const QString &path, std::uint8_t address, std::uint8_t loop,
                          std::uint8_t state, std::int32_t interval, std::uint8_t threshold, double time,
                          AcpReadMark *readMark = nullptr);

// The four choices of the save dialog, in its order.
enum class AcpSaveScope {
    CurrentSensorPeriod = 0,
    CurrentSensorAll = 1,
    AllSensorsPeriod = 2,
    AllSensorsAll = 3,
};

struct AcpSaveRequest {
    AcpSaveScope scope = AcpSaveScope::AllSensorsAll;
    bool append = false;         // append when the target is a file of ours
    std::uint8_t address = 0;    // the current sensor (scopes 0 and 1)
    std::uint8_t loop = 0;
    double periodBegin = 0;      // the displayed period (scopes 0 and 2)
    double periodEnd = 0;
};

// Writes the records of kinds 1, 2 and 3 in scope. A period save starts each
// sensor with the latest settings, sample and loop type known before the
// period. On failure (EAcpFileError) the target is left as it was: a replaced
// file is written beside it and renamed over it only when complete, an
// appended one is cut back to its old length.
void SaveAcpFile(const TSensorRecords &store, const QString &path, const AcpSaveRequest &request,
                 const AcpProgressFn &progress = {});

} // namespace sardon::sensorlog
