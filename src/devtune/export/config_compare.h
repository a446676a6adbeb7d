#pragma once
// A configuration saved as an XML export, held against the configuration
// tree: which parameters differ, which values of the file the device could
// take, and which paths of the file the device does not have. The file is
// outside input: anything it holds is only compared, never trusted.

#include "devtune/core/device_tree.h"
#include "devtune/export/config_tables.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace sardon::devtune::exporting {

// Saved exports larger than this are refused unread.
inline constexpr qint64 kMaxSavedBytes = 16 * 1024 * 1024;

struct TConfigDifference
{
    enum class Kind {
        Differs,  // the file holds another value that the parameter can take
        Unfit,    // the file's value does not fit the parameter
        Unknown,  // the device has no parameter or group at this path
        NoValue,  // the file says "?": its value was never read
    };
    Kind kind = Kind::Differs;
    std::string Path;        // from below the device, as the tree shows it
    std::string DeviceValue; // "?" while unread; empty for unknown paths
    std::string FileValue;
    std::string Note;        // why a value does not fit
    const TDevNode *Param = nullptr; // the tree's parameter (none for unknown paths)

    bool Writable() const { return kind == Kind::Differs && Param; }
};

struct TComparison
{
    std::string FileDevice; // "Адрес : A Тип: T" of the file's device
    int Compared = 0;       // parameters found in both
    std::vector<TConfigDifference> Items;

    int WritableCount() const;
};

// A saved file's bytes as text: Windows-1251 when its declaration says so,
// UTF-8 otherwise.
std::string DecodeSavedText(const QByteArray &bytes);

// Why a value text would be refused by the parameter, or none when it fits.
std::optional<std::string> ValueRefusal(const TParam &param, const std::string &text);
// Whether two value texts mean the same value of the parameter ("2.50" and
// "2.5" of a range, "1" and "Да" of a bit).
bool SameValue(const TParam &param, const std::string &a, const std::string &b);

// Compares the file's configuration below the selected device, group or
// parameter with the tree. Throws sardon::Error (operation "Сравнение с
// файлом") when the text is not a configuration, describes a device of
// another type, or lacks the selected group.
TComparison CompareWithSaved(const TDevNode &selected, const std::string &text);

// The differences as delimited text, and as one table for print or HTML
// (path, device value, file value, note).
std::string ComparisonText(const TComparison &comparison);
TConfigSection ComparisonSection(const TComparison &comparison, const std::string &title);
// The note a difference is listed with.
std::string DifferenceNote(const TConfigDifference &difference);

} // namespace sardon::devtune::exporting
