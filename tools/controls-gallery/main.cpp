// A window with every shared control filled with sample data, for looking at
// them by hand and for screenshots.

#include "common/core/program_identity.h"
#include "common/widgets/UAInternetLabel.h"
#include "common/widgets/UAbout.h"
#include "common/widgets/UDivisorSpinEdit.h"
#include "common/widgets/UMenuSpeedButton.h"
#include "common/widgets/UYSGrid.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace sardon;

namespace {

// 48×48 picture for the about dialog: a red circle with a white bar and dot.
QPixmap programPicture()
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 30, 30));
    p.setPen(QPen(QColor(120, 0, 0), 2));
    p.drawEllipse(QRectF(4, 4, 40, 40));
    p.setPen(QPen(Qt::white, 4));
    p.drawLine(24, 12, 24, 28);
    p.drawPoint(24, 35);
    return pm;
}

// 16×16 glyph shared by both menu buttons.
QPixmap toolGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setBrush(QColor(40, 110, 200));
    p.setPen(Qt::darkBlue);
    p.drawRect(2, 3, 11, 9);
    p.setPen(Qt::white);
    p.drawLine(4, 6, 11, 6);
    p.drawLine(4, 9, 9, 9);
    return pm;
}

// Sample sensors: address.loop, name, level and state.
void sensorCell(int row, int col, QColor &color, QString &data)
{
    // Each cell is computed from row and column alone, so the 1000 rows need no stored data. Row 5
    // gives address "2.2" and level 100 + (5×37)%155 = 130. Rows where row%7 == 3 (3, 10, 17…)
    // show a red alarm state.
    switch (col) {
    case 0:
        // Four loops per device: rows 0–3 are device 1, rows 4–7 are device 2.
        data = QStringLiteral("%1.%2").arg(row / 4 + 1).arg(row % 4 + 1);
        break;
    case 1:
        data = row % 3 == 0 ? QStringLiteral("Дымовой извещатель, коридор %1 этажа").arg(row % 9 + 1)
                            : QStringLiteral("Шлейф %1").arg(row + 1);
        break;
    case 2:
        data = QString::number(100 + (row * 37) % 155);
        break;
    default:
        if (row % 7 == 3) {
            data = QStringLiteral("Тревога");
            color = QColor(200, 0, 0);
        } else {
            data = QStringLiteral("Норма");
            color = QColor(0, 120, 0);
        }
    }
}

class TGalleryWindow : public QWidget
{
public:
    TGalleryWindow()
    {
        setWindowTitle(QStringLiteral("Общие элементы управления"));
        status = new QLabel(this);

        grid = new TYSGrid(this);
        grid->SetColCount(4);
        const int widths[] = {60, 190, 60, 80};
        for (int c = 0; c < 4; ++c)
            grid->SetColWidth(c, widths[c]);
        // Headers come from a fixed four-entry array indexed by column, matching SetColCount(4).
        grid->OnGetColumnName = [](int col, QColor &, QString &data) {
            static const QString names[] = {QStringLiteral("Адрес"), QStringLiteral("Название"),
                                            QStringLiteral("АЦП"), QStringLiteral("Состояние")};
            data = names[col];
        };
        grid->OnGetCellData = sensorCell;
        grid->SetHotHint(true);
        grid->SetWheelSelected(false);
        grid->SetRowCount(1000);
        grid->SelectRow(0);
        grid->setMinimumSize(420, 230);
        // Shows the newly selected row number in the status label on every row change.
        QObject::connect(grid, &TAbstractStringGrid::OnChangeRow, this, [this] {
            status->setText(QStringLiteral("Выбрана строка %1").arg(grid->SelectedRow()));
        });

        auto *spin = new TDivisorSpinEdit(this);
        spin->SetDivisor(10);
        spin->SetMaxValue(1000);
        spin->SetValue(15);
        auto *spinRange = new TDivisorSpinEdit(this);
        spinRange->SetMinValue(1);
        spinRange->SetMaxValue(127);
        spinRange->SetValue(64);

        // One menu is shared by both buttons.
        auto *menu = new QMenu(this);
        menu->addAction(QStringLiteral("Экспорт в HTML"));
        menu->addAction(QStringLiteral("Экспорт в текст"));
        menu->addAction(QStringLiteral("Экспорт в таблицу"));
        auto *flatButton = new TMenuSpeedButton(this);
        flatButton->SetFlat(true);
        flatButton->SetGlyph(toolGlyph());
        flatButton->SetCaption(QStringLiteral("Экспорт"));
        flatButton->SetPopUpMenu(menu);
        // Fixed to the size hint after the glyph and caption are set, so the hint accounts for
        // both.
        flatButton->setFixedSize(flatButton->sizeHint());
        auto *raisedButton = new TMenuSpeedButton(this);
        raisedButton->SetGlyph(toolGlyph());
        raisedButton->SetPopUpMenu(menu);
        raisedButton->setFixedSize(36, 26);
        QObject::connect(flatButton, &TMenuSpeedButton::OnClick, this,
                         [this] { status->setText(QStringLiteral("Нажата кнопка «Экспорт»")); });

        // The lambda below captures its own copy of this info; the member copy serves main's
        // screenshot path.
        const TAboutInfo about{programPicture(), QStringLiteral("Общие элементы управления Sardon"),
                               QStringLiteral("http://www.example.ru"),
                               {}};
        auto *link = new TAInternetLabel(QStringLiteral("О программе ..."), this);
        // The about dialog is opened modally and returns when it is closed.
        QObject::connect(link, &TAInternetLabel::OnClick, this, [this, about] {
            TAbout dialog(about, this);
            dialog.exec();
        });
        aboutInfo = about;

        auto *controls = new QFormLayout;
        controls->addRow(QStringLiteral("Порог (Divisor 10):"), spin);
        controls->addRow(QStringLiteral("Адрес (1..127):"), spinRange);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(flatButton);
        buttons->addWidget(raisedButton);
        buttons->addStretch(1);
        controls->addRow(QStringLiteral("Кнопки с меню:"), buttons);
        controls->addRow(QStringLiteral("Ссылка:"), link);

        auto *layout = new QVBoxLayout(this);
        layout->addWidget(grid, 1);
        layout->addLayout(controls);
        layout->addWidget(status);
    }

    TAboutInfo aboutInfo;
    // Public, so main can select a row after the window is shown.
    TYSGrid *grid = nullptr;
    QLabel *status = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    sardon::setProgramIdentity(QStringLiteral("controls-gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption versionOption = sardon::addVersionOption(parser);
    const QCommandLineOption shot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save the window to FILE (and the about window to FILE-about) and exit."),
                                  QStringLiteral("FILE"));
    parser.addOption(shot);
    parser.process(app);
    sardon::answerVersion(parser, versionOption);

    TGalleryWindow window;
    window.resize(470, 470);
    window.show();
    // The row is selected after show, so the screenshot shows row 2 selected rather than row 0.
    window.grid->SelectRow(2);
    if (!parser.isSet(shot))
        return app.exec();

    // Processes pending events so the window is laid out and painted before grab.
    QApplication::processEvents();
    const QString file = parser.value(shot);
    if (!window.grab().save(file))
        return 1;
    // Shown without exec, so it can be grabbed right away instead of blocking.
    TAbout about(window.aboutInfo);
    about.show();
    QApplication::processEvents();
    const QFileInfo fi(file);
    // Example: "shots/main.png" gives "shots/main-about.png"; completeBaseName keeps inner dots,
    // so "a.b.png" gives "a.b-about.png".
    const QString aboutFile = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral("-about.") + fi.suffix();
    // Exit status is 0 only when both images were saved.
    return about.grab().save(aboutFile) ? 0 : 1;
}
