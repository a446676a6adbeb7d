/*
 * Provides the window's export, print and compare commands around a session and a callback that
 * yields the selected node. The three format actions share one exclusive group and sit in the
 * export button's pop-up. Triggering one runs exportAs, which stores its index in the session,
 * refreshes the check mark, button icon and hint, then writes the export into the program folder
 * and opens it. Printing, including the comparison form's print request, goes through
 * printSections, and the comparison form's export goes through writeOutput. compareWithFile reads
 * and compares a chosen file and keeps the result and a list of writable keys. The two menu slots
 * then run the comparison form modally, and only the write slot hands the list to the session.
 */
#include "devtune/ui/export_actions.h"

#include "common/core/error.h"
#include "common/core/file_io.h"
#include "common/core/program_folders.h"
#include "common/widgets/shell_open.h"
#include "devtune/core/device_tree.h"
#include "devtune/export/config_compare.h"
#include "devtune/export/config_print.h"
#include "devtune/export/config_tables.h"
#include "devtune/session/devtune_session.h"
#include "devtune/ui/compare_form.h"
#include "devtune/ui/logging.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace sardon::devtune {

using exporting::TExportFormat;

namespace {

// The program folder named by this holds the exports, the PDF and the comparison text, and the
// file dialog starts there.
const QString kProgram = QStringLiteral("devtune");
const QString kPrintTitle = QStringLiteral("Печать");
const QString kExportTitle = QStringLiteral("Экспорт");
const QString kPdfFileName = QStringLiteral("tmp.pdf");
const QString kComparisonFileName = QStringLiteral("compare.txt");

// The export button's picture of a format: a sheet with the format's mark.
QIcon formatIcon(int index)
{
    // Indices outside 0..2 are clamped, so any stored index still gets a picture; for example 5
    // draws the third mark.
    static const struct { const char *mark; QRgb colour; } kMarks[] = {
        {"H", 0x1565C0}, {"T", 0x455A64}, {"X", 0x2E7D32}};
    const auto &mark = kMarks[std::clamp(index, 0, 2)];
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x263238));
    p.setBrush(Qt::white);
    // The half-pixel offsets put the one-pixel outline on whole pixels under antialiasing. The
    // band below is filled without a pen, so it has no outline.
    p.drawRect(QRectF(2.5, 0.5, 11, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(mark.colour));
    p.drawRect(QRectF(3, 6, 10, 8));
    QFont f = p.font();
    f.setPixelSize(8);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The mark is centred in the same 10 by 8 rectangle as the band it sits on.
    p.drawText(QRect(3, 6, 10, 8), Qt::AlignCenter, QString::fromLatin1(mark.mark));
    return QIcon(pm);
}

// Ok maps to an empty text. The only caller here asks for a message only after a failed read.
QString readFailure(sardon::io::ReadStatus status)
{
    switch (status) {
    case sardon::io::ReadStatus::CannotOpen: return QStringLiteral("Файл не удалось открыть.");
    case sardon::io::ReadStatus::TooLarge: return QStringLiteral("Файл слишком велик для сохранённой конфигурации.");
    case sardon::io::ReadStatus::Failed: return QStringLiteral("Ошибка чтения файла.");
    case sardon::io::ReadStatus::Ok: break;
    }
    return {};
}

} // namespace

// Any index other than 1 and 2 gets the HTML hint. The callers here pass an index already clamped
// to 0..2.
QString TExportActions::exportHint(int exportIndex)
{
    switch (exportIndex) {
    case 1: return QStringLiteral("Отчёт о событиях как текст с разделителми  Ctrl-F7");
    case 2: return QStringLiteral("Отчёт о событиях как XML представление  Ctrl-F7");
    default: return QStringLiteral("Отчёт о событиях в виде HTML  Ctrl-F7");
    }
}

// The actions and the group are children of this object, while the pop-up menu and the comparison
// form are children of the window, so all of them are deleted with their parents.
TExportActions::TExportActions(QWidget *window, TDevtuneSession *session, SelectedNode selected)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_selected(std::move(selected))
    , m_popUp(new QMenu(window))
    , m_compare(new QAction(QStringLiteral("Сравнить с файлом..."), this))
    , m_writeFromFile(new QAction(QStringLiteral("Записать в прибор из файла..."), this))
    , m_compareForm(new TCompareForm(window))
{
    // The group is exclusive, so checking one format unchecks the others. Each action captures its
    // own index, which becomes the export format; the names must stay in the same order as the
    // format values.
    auto *group = new QActionGroup(this);
    const QString names[] = {QStringLiteral("HTML браузер"), QStringLiteral("Текст с разделителями"),
                             QStringLiteral("XML представление")};
    for (int i = 0; i < 3; ++i) {
        QAction *a = new QAction(names[i], this);
        a->setCheckable(true);
        a->setIcon(formatIcon(i));
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { exportAs(TExportFormat(i)); });
        m_popUp->addAction(a);
        m_formats[i] = a;
    }
    m_compare->setToolTip(QStringLiteral("Сравнить конфигурацию с сохранённым файлом"));
    m_writeFromFile->setToolTip(QStringLiteral("Записать в прибор отличающиеся значения из сохранённого файла"));
    connect(m_compare, &QAction::triggered, this, &TExportActions::CompareMenuItemClick);
    connect(m_writeFromFile, &QAction::triggered, this, &TExportActions::WriteFromFileMenuItemClick);
    // Printing and exporting from the form reuse the comparison kept by the last compareWithFile
    // call; nothing is compared again.
    connect(m_compareForm, &TCompareForm::printRequested, this, [this] {
        printSections({exporting::ComparisonSection(m_lastComparison, m_comparisonTitle.toStdString())});
    });
    connect(m_compareForm, &TCompareForm::exportRequested, this, [this] {
        writeOutput(kComparisonFileName, QByteArray::fromStdString(exporting::ComparisonText(m_lastComparison)));
    });
    // The items start disabled and, once attach links them, follow the export action's enabled
    // state.
    for (QAction *a : formatActions() + QList<QAction *>{m_compare, m_writeFromFile})
        a->setEnabled(false);
}

// Returned in format index order, so entry i is the action for format i.
QList<QAction *> TExportActions::formatActions() const
{
    return {m_formats[0], m_formats[1], m_formats[2]};
}

// The items follow only later changes of the export action's enabled state; its state at the
// moment of attaching is not copied to them. The button is kept as a QPointer, so applyExportIndex
// skips it once it is deleted.
void TExportActions::attach(QAction *exportAction, QAction *printAction)
{
    m_exportAction = exportAction;
    connect(exportAction, &QAction::triggered, this, &TExportActions::ExportSpeedButtonClick);
    connect(printAction, &QAction::triggered, this, &TExportActions::PrintSpeedButtonClick);
    connect(exportAction, &QAction::enabledChanged, this, [this](bool enabled) {
        for (QAction *a : formatActions() + QList<QAction *>{m_compare, m_writeFromFile})
            a->setEnabled(enabled);
    });
    // Called here so the button shows the stored format right away, not only after the first
    // export.
    applyExportIndex();
}

void TExportActions::applyExportIndex()
{
    // A stored value of 7, for example, clamps to 2: the XML item is checked and the button gets
    // the XML icon and hint.
    const int index = std::clamp(m_session->settings().exportIndex, 0, 2);
    m_formats[index]->setChecked(true);
    if (m_exportAction) {
        m_exportAction->setIcon(formatIcon(index));
        m_exportAction->setToolTip(exportHint(index));
    }
}

void TExportActions::ExportSpeedButtonClick()
{
    // exportAs stores the format back, so an out-of-range stored index is replaced by its clamped
    // value.
    exportAs(TExportFormat(std::clamp(m_session->settings().exportIndex, 0, 2)));
}

void TExportActions::exportAs(TExportFormat format)
{
    // The format is stored and shown before exporting, so the choice is kept even when the export
    // fails.
    m_session->setExportIndex(int(format));
    applyExportIndex();
    try {
        // A thrown sardon::Error becomes a warning box. An empty path returns silently, leaving
        // the last output unchanged.
        const QString path = exporting::WriteExport(m_selected(), format, sardon::programFolder(kProgram));
        if (path.isEmpty())
            return;
        m_lastOutput = path;
        sardon::widgets::shellOpen(path);
    } catch (const sardon::Error &e) {
        failure(kExportTitle, e.text());
    }
}

void TExportActions::PrintSpeedButtonClick()
{
    // With nothing selected, the whole tree from its root is printed.
    const TDevNode *node = m_selected();
    if (!node)
        node = &m_session->devices().Root();
    printSections(exporting::ConfigSections(*node));
}

QString TExportActions::writeOutput(const QString &fileName, const QByteArray &bytes)
{
    try {
        // The file always lands in the program folder, so an existing file of the same name is
        // written over if WriteWholeFile allows it.
        const QString path = QDir(sardon::programFolder(kProgram)).filePath(fileName);
        exporting::WriteWholeFile(path, bytes, kExportTitle);
        m_lastOutput = path;
        sardon::widgets::shellOpen(path);
        return path;
    } catch (const sardon::Error &e) {
        failure(kExportTitle, e.text());
        return {};
    }
}

void TExportActions::printSections(const std::vector<exporting::TConfigSection> &sections)
{
    // An empty list opens no dialog and writes no PDF.
    if (sections.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QString pdf;
    // Without any printer there is no dialog: the pages go straight to the PDF. With a printer,
    // cancelling the dialog prints nothing.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // Nowhere to print: the pages go to a PDF file the desktop opens.
        pdf = QDir(sardon::programFolder(kProgram)).filePath(kPdfFileName);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    } else {
        QPrintDialog dialog(&printer, m_window);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // The five print settings are read from the session on each print, so changed settings apply
    // to the next print without rebuilding anything.
    const exporting::TPrintSettings settings{m_session->settings().printFontSize, m_session->settings().printFontBold,
                                             m_session->settings().printLineIndent, m_session->settings().printLeftRightIndent,
                                             m_session->settings().printTopBottomIndent};
    // A page count of 0 counts as failure. The message names the PDF file when one was the target,
    // and the printer otherwise.
    if (exporting::TConfigPrinter(printer, settings).Print(sections) == 0) {
        failure(kPrintTitle, pdf.isEmpty() ? QStringLiteral("Принтер не готов к печати.")
                                           : QStringLiteral("Не удалось записать файл %1.").arg(pdf));
        return;
    }
    // Only a PDF is opened and recorded as the last output; a job sent to a printer leaves
    // lastOutput as it was.
    if (!pdf.isEmpty()) {
        m_lastOutput = pdf;
        sardon::widgets::shellOpen(pdf);
    }
}

bool TExportActions::compareWithFile(bool forWriting)
{
    // The title serves both the file dialog and any warning box, and it starts the comparison's
    // title.
    const QString title = forWriting ? QStringLiteral("Запись конфигурации из файла") : QStringLiteral("Сравнение с файлом");
    const TDevNode *node = m_selected();
    // Only a selected device node can be compared. Otherwise the call returns false without a
    // message.
    if (!node || !node->DeviceNode())
        return false;
    // When a chooser is set, it replaces the file dialog, and an empty answer cancels like a
    // cancelled dialog.
    const QString path = m_chooser ? m_chooser()
                                   : QFileDialog::getOpenFileName(m_window, title, sardon::programFolder(kProgram),
                                                                  QStringLiteral("Конфигурация (*.xml);;Все файлы (*)"));
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    // Files above the saved-export limit are refused as TooLarge before any decoding.
    const sardon::io::ReadStatus status = sardon::io::readWholeFile(path, bytes, exporting::kMaxSavedBytes);
    if (status != sardon::io::ReadStatus::Ok) {
        failure(title, readFailure(status));
        return false;
    }
    try {
        // Decoding or comparing may throw. The assignment is then skipped, so the previous
        // comparison and write list stay in place.
        m_lastComparison = exporting::CompareWithSaved(*node, exporting::DecodeSavedText(bytes));
    } catch (const sardon::Error &e) {
        failure(title, e.text());
        return false;
    }
    // For example, a comparison of some node gives the purpose text, a colon and that node's path.
    m_comparisonTitle = QStringLiteral("%1: %2").arg(title, QString::fromStdString(NodePath(*node)));
    // The keys, not the nodes: the tree may change while the list is up.
    m_writeList.clear();
    // Only writable differences are collected, each as the parameter key and the value from the
    // file.
    for (const exporting::TConfigDifference &d : m_lastComparison.Items)
        if (d.Writable())
            m_writeList.emplace_back(d.Param->Key(), d.FileValue);
    // Show fills the form and sets its purpose; running it modally is left to the calling slot.
    m_compareForm->Show(QFileInfo(path).fileName(), m_lastComparison,
                        forWriting ? TCompareForm::Purpose::WriteFromFile : TCompareForm::Purpose::Compare);
    return true;
}

void TExportActions::CompareMenuItemClick()
{
    if (compareWithFile(false))
        m_compareForm->exec();
}

void TExportActions::WriteFromFileMenuItemClick()
{
    // Nothing is written unless the form was accepted and at least one writable difference exists.
    if (!compareWithFile(true) || m_compareForm->exec() != QDialog::Accepted || m_writeList.empty())
        return;
    // The list is taken and cleared, so the same values are not written again without a new
    // comparison.
    const std::vector<std::pair<int, std::string>> values = std::move(m_writeList);
    m_writeList.clear();
    // The box reports how many parameters were written out of those requested, for example 3 of 5.
    const int written = m_session->writeParameters(values);
    QMessageBox::information(m_window, QStringLiteral("Запись конфигурации из файла"),
                             QStringLiteral("Записано параметров: %1 из %2.").arg(written).arg(values.size()));
}

void TExportActions::failure(const QString &title, const QString &message)
{
    // Each failure is logged under the window category and shown as a warning box over the window.
    qCWarning(lcWindow).noquote() << title << message;
    QMessageBox::warning(m_window, title, message);
}

} // namespace sardon::devtune
