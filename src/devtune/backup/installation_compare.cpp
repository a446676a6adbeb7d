/*
 * Turns an installation comparison into the verdicts and texts shown of it: each row's result
 * text, a tab-separated list followed by each differing device's differences under its title, and
 * the same content as print and HTML sections. The text and the sections both build list rows
 * through rowCells under one shared header, so both outputs carry the same cells in the same
 * order.
 */
#include "devtune/backup/installation_compare.h"

#include <algorithm>

namespace sardon::devtune::backup {

namespace {

using State = TDeviceComparison::State;

// Tabs and line breaks inside a cell become spaces, so that one device stays one line of the
// tab-separated list.
std::string field(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::vector<std::string> rowCells(const TDeviceComparison &row)
{
    return {std::to_string(row.Address), exporting::ShownText(row.InstallationType), exporting::ShownText(row.BackupType),
            RowResultText(row)};
}

const std::vector<std::string> kListHeader = {"Адрес", "Тип в установке", "Тип в копии", "Результат"};

} // namespace

bool TInstallationComparison::Equal() const
{
    // A cancelled comparison is never equal; with no rows at all, all_of holds and the comparison
    // counts as equal.
    return !Cancelled && std::all_of(Rows.begin(), Rows.end(), [](const TDeviceComparison &r) { return r.state == State::Same; });
}

bool TInstallationComparison::Complete() const
{
    // Differences and other types still leave the comparison complete; only an unreadable device,
    // a bad file or a cancel make it incomplete.
    return !Cancelled && std::none_of(Rows.begin(), Rows.end(), [](const TDeviceComparison &r) {
        return r.state == State::Unreadable || r.state == State::BadFile;
    });
}

std::string RowResultText(const TDeviceComparison &row)
{
    switch (row.state) {
    case State::Same:
        return "совпадает";
    case State::Differs:
        // Three differences, for example, give "различий: 3".
        return "различий: " + std::to_string(row.Differences.Items.size());
    case State::BackupOnly:
        return "только в копии";
    case State::InstallationOnly:
        return "только в установке";
    case State::OtherType:
        return "другой тип по этому адресу";
    case State::NotInBackup:
        return "не сохранён в копии: " + row.Note;
    case State::Unreadable:
        return "не прочитан: " + row.Note;
    case State::BadFile:
        // For a bad file the note already holds the whole reason, such as "файл копии повреждён".
        return row.Note;
    }
    return {};
}

std::string DeviceTitle(const TDeviceComparison &row)
{
    // A device found only in the backup has no installation type, so the backup's type names it
    // instead.
    return "Прибор " + std::to_string(row.Address) + " ("
         + exporting::ShownText(row.InstallationType.empty() ? row.BackupType : row.InstallationType) + ")";
}

std::string InstallationComparisonText(const TInstallationComparison &comparison)
{
    std::string out;
    for (std::size_t i = 0; i < kListHeader.size(); ++i)
        out += kListHeader[i] + (i + 1 < kListHeader.size() ? "\t" : "\n");
    for (const TDeviceComparison &row : comparison.Rows) {
        const auto cells = rowCells(row);
        for (std::size_t i = 0; i < cells.size(); ++i)
            out += field(cells[i]) + (i + 1 < cells.size() ? "\t" : "\n");
    }
    // Only devices with differences get a section after the list.
    for (const TDeviceComparison &row : comparison.Rows)
        if (!row.Differences.Items.empty())
            out += "\n" + DeviceTitle(row) + "\n" + exporting::ComparisonText(row.Differences);
    return out;
}

std::vector<exporting::TConfigSection> InstallationComparisonSections(const TInstallationComparison &comparison)
{
    std::vector<exporting::TConfigSection> sections;
    exporting::TConfigSection list{"Сравнение установки с копией", {exporting::TTableKind::Grid, kListHeader, {}}};
    for (const TDeviceComparison &row : comparison.Rows)
        list.Table.Rows.push_back(rowCells(row));
    sections.push_back(std::move(list));
    for (const TDeviceComparison &row : comparison.Rows)
        if (!row.Differences.Items.empty())
            sections.push_back(exporting::ComparisonSection(row.Differences, DeviceTitle(row)));
    return sections;
}

} // namespace sardon::devtune::backup
