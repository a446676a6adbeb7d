/*
 * Finds a program's help page under the data folder and hands it to the desktop. Failures are
 * reported in a warning box that stays open without blocking, and the box carries a fixed object
 * name so that helpProblemBox can find it among parent's children.
 */
#include "common/widgets/help_open.h"

#include "common/core/program_folders.h"
#include "common/widgets/shell_open.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace sardon::widgets {

namespace {

const char *const kProblemBoxName = "helpProblem";

void tellProblem(QWidget *parent, const QString &text)
{
    // Parented to parent and shown with open(), so it is window-modal over parent and the call
    // returns at once; WA_DeleteOnClose frees it when it is dismissed.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Справка"), text, QMessageBox::Ok, parent);
    box->setObjectName(QLatin1String(kProblemBoxName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

QString helpPage(const QString &program)
{
    const QString data = dataFolder();
    if (data.isEmpty())
        return {};
    return QDir(data).filePath(QStringLiteral("help/%1/index.html").arg(program));
}

bool openHelp(QWidget *parent, const QString &page, const OpenPage &open)
{
    // An empty page is what helpPage returns without a data folder, hence the separate message.
    if (page.isEmpty() || !QFileInfo(page).isFile()) {
        tellProblem(parent, page.isEmpty()
                                ? QStringLiteral("Справка не найдена: нет папки данных программы.")
                                : QStringLiteral("Справка не найдена:\n%1").arg(QDir::toNativeSeparators(page)));
        return false;
    }
    const QString absolute = QFileInfo(page).absoluteFilePath();
    // An injected open replaces shellOpen; either one gets the absolute path.
    if (!(open ? open(absolute) : shellOpen(absolute))) {
        tellProblem(parent, QStringLiteral("Не удалось открыть справку: в системе не задана программа для просмотра "
                                           "HTML-страниц.\nОткройте файл в браузере:\n%1")
                                .arg(QDir::toNativeSeparators(absolute)));
        return false;
    }
    return true;
}

QMessageBox *helpProblemBox(QWidget *parent)
{
    return parent ? parent->findChild<QMessageBox *>(QLatin1String(kProblemBoxName)) : nullptr;
}

} // namespace sardon::widgets
