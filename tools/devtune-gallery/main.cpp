// A window with devtune's editing widgets: a parameter inspector loaded with
// one row of each kind, for looking at them and for screenshots.
//
//   devtune-gallery [--open KIND] [--screenshot FILE]
//
// KIND is a row kind ("текст", "список", ...) or a row number; its editor is
// opened before the picture is taken.

#include "common/core/program_identity.h"
#include "devtune/widgets/RichMemo.h"
#include "devtune/widgets/UAInspector.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace sardon::devtune;

namespace {

// The inspector's document holds one parameter of each kind, in the same order as the kind list in
// RowOf, so a kind's place in that list matches its row here.
const char *const kGalleryDocument =
    "<Параметры ключ=\"1\" >"
    "<Параметр название=\"Адрес\" тип=\"константа\" значение=\"12\" />"
    "<Параметр название=\"Название зоны\" тип=\"текст\" значение=\"Склад №2, северный вход\" максимум=\"32\" />"
    "<Параметр название=\"Режим охраны\" тип=\"список\" значение=\"Круглосуточный\">"
    "<*>Обычный</*><*>Круглосуточный</*><*>Без права снятия</*></Параметр>"
    "<Параметр название=\"Задержка входа, с\" тип=\"число\" значение=\"2.5\" минимум=\"0\" максимум=\"600\" "
    "делитель=\"10\"/>"
    "<Параметр название=\"Файл журнала\" тип=\"файл\" значение=\"journal.txt\" расширение=\"txt\" "
    "фильтр=\"Текстовые файлы|*.txt|Все файлы|*.*\" />"
    "<Параметр название=\"Сценарий\" тип=\"скрипт\" значение=\"select * from zones where armed\" "
    "расширение=\"scr\" подсказка=\"Сценарии\" слова=\"select,from,where\" />"
    "</Параметры>";

// Turns the --open argument into a row: a number is used as given, and a kind name gives its index
// in the list. For example, "список" gives 2, and a name not in the list gives -1.
int RowOf(const QString &kind)
{
    bool isNumber = false;
    const int n = kind.toInt(&isNumber);
    if (isNumber)
        return n;
    // The order matches the parameters in kGalleryDocument; changing one without the other makes
    // --open pick the wrong row.
    static const QStringList kinds = {"константа", "текст", "список", "число", "файл", "скрипт"};
    return int(kinds.indexOf(kind));
}

} // namespace

int main(int argc, char **argv)
{
    // The application must exist before the parser processes it, and before any widget is created.
    QApplication app(argc, argv);
    sardon::setProgramIdentity(QStringLiteral("devtune-gallery"));
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption versionOption = sardon::addVersionOption(options);
    options.addOption({"open", "Open the editor of the row of this kind (or number).", "KIND"});
    options.addOption({"screenshot", "Save a picture of the window to FILE and quit.", "FILE"});
    options.process(app);
    sardon::answerVersion(options, versionOption);

    QWidget window;
    window.setWindowTitle(QStringLiteral("devtune: виджеты редактирования"));
    auto *layout = new QVBoxLayout(&window);
    auto *inspector = new TAInspector(&window);
    inspector->SetAutoAligment(true);
    inspector->SetHotHint(true);
    inspector->LoadXML(std::string_view(kGalleryDocument));
    auto *status = new QLabel(QStringLiteral("Изменений нет"), &window);
    // Each edit shows its key, name and new value in the label below the inspector; the bool
    // out-parameter is left as it comes.
    inspector->OnChangeValue = [status](const QString &key, const QString &name, const QString &value, bool &) {
        status->setText(QStringLiteral("Ключ %1: %2 = %3").arg(key, name, value));
    };
    auto *memo = new TRichMemo(&window);
    memo->Lines().SetText(QStringLiteral("select name, zone\nfrom devices\nwhere (state is null) order by zone"));
    layout->addWidget(inspector, 3);
    layout->addWidget(status);
    layout->addWidget(memo, 2);
    window.resize(420, 330);
    window.show();

    const QString open = options.value("open");
    const QString shot = options.value("screenshot");
    // The editor is opened and the picture taken from the event loop, after the window has been
    // shown and laid out. The lambdas capture main's locals by reference; they run inside exec,
    // while those locals still exist.
    QTimer::singleShot(100, &window, [&] {
        if (!open.isEmpty())
            inspector->OpenEditor(RowOf(open));
        if (shot.isEmpty())
            return;
        // A second delay lets the editor opened just before draw itself before the window is
        // grabbed.
        QTimer::singleShot(100, &window, [&] {
            // If the image cannot be saved, the program reports it and exits with status 1;
            // otherwise quit makes exec return 0.
            if (!window.grab().save(shot)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(shot));
                QApplication::exit(1);
                return;
            }
            QApplication::quit();
        });
    });
    return QApplication::exec();
}
