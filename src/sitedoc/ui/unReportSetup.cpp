/*
 * A settings dialog with a "Планы" page for the colour of each kind of plan object and a "Таблица"
 * page for the highlight colour of each report row kind. On the plan page, a radio button picks a
 * kind and SelectKind loads its stored colour into three R/G/B scroll bars. scrollChanged
 * refreshes the value labels and the preview, and only "Принять" writes the bars back into
 * m_planColors. On the table page, a click on a row sample reaches SelectRow through eventFilter,
 * and btHighlightClick turns that row's highlight off, or on after asking for a colour through
 * chooseColour.
 */
#include "sitedoc/ui/unReportSetup.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace sardon::sitedoc {

namespace {

// Index i is at once the kind's radio button id, its name here and the shape case in paintKind, so
// these tables must keep kHighIndex + 1 entries in the same order.
const char *const kKindNames[PlanColors::kHighIndex + 1] = {
    "Областей разделов", "Извещателей ШС разделов", "Извещателей ШС не в разделах",
    "Ссылок на планы ",  "Приборов",                "Считывателей приборов",
};
const char *const kRowNames[ReportRowColors::kHighIndex + 1] = {
    "План помещения", "Раздел", "ШС, входящий в раздел", "ШС, не входящий в раздел",
    "Ссылка на план", "Прибор", "Считыватель прибора",
};

// A widget painted by a function, for the previews.
class TPaintBox : public QWidget
{
public:
    TPaintBox(std::function<void(QPainter &, const QRect &)> paint, QWidget *parent)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::white);
        // The callback gets the box inset by 4 px on every side, and the gray frame is drawn after
        // it so a shape can never cover the border.
        m_paint(painter, rect().adjusted(4, 4, -4, -4));
        painter.setPen(Qt::gray);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    std::function<void(QPainter &, const QRect &)> m_paint;
};

// One kind of plan object drawn in a colour, the way the plan shows it.
void paintKind(QPainter &p, int kind, const QRect &r, const QColor &colour)
{
    p.setPen(colour.darker(160));
    p.setBrush(colour);
    const QPoint c = r.center();
    // s is half the shorter side less 2. For the 80x50 preview, the inset rect is 72x42, so s = 42
    // / 2 - 2 = 19.
    const int s = std::min(r.width(), r.height()) / 2 - 2;
    // Kinds 1 and 2 share one shape, and any kind above 4 falls to the rounded rectangle.
    switch (kind) {
    case 0: p.drawPolygon(QPolygon({QPoint(r.left(), r.top() + s / 2), QPoint(r.right(), r.top()),
                                    QPoint(r.right() - s / 2, r.bottom()), QPoint(r.left() + s / 3, r.bottom())}));
        break;
    case 1:
    case 2: p.drawEllipse(c, s / 2, s / 2); p.drawLine(c.x() - s, c.y(), c.x() + s, c.y()); break;
    case 3: p.drawRect(QRect(c.x() - s, c.y() - s / 2, 2 * s, s)); break;
    case 4: p.drawRect(QRect(c.x() - s / 2, c.y() - s / 2, s, s)); break;
    default: p.drawRoundedRect(QRect(c.x() - s / 3, c.y() - s / 2, 2 * s / 3, s), 2, 2); break;
    }
}

} // namespace

TfrmSetupReport::TfrmSetupReport(const PlanColors &planColors, const ReportRowColors &rowColors,
                                 const QString &symbolSheet, QWidget *parent)
    : QDialog(parent)
    , m_planColors(planColors)
    , m_rowColors(rowColors)
{
    setWindowTitle(QStringLiteral("Настройки"));
    auto *column = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->addTab(buildPlanPage(symbolSheet), QStringLiteral("Планы"));
    m_pages->addTab(buildTablePage(), QStringLiteral("Таблица"));
    column->addWidget(m_pages);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // Set before SelectKind and SelectRow run; btHighlightClick calls it to get a colour, and an
    // invalid result means no choice.
    chooseColour = [this](const QColor &initial) { return QColorDialog::getColor(initial, this); };
    // Runs only after both pages exist, because SelectKind and SelectRow write into their widgets.
    SelectKind(0);
    SelectRow(0);
}

QWidget *TfrmSetupReport::buildPlanPage(const QString &)
{
    auto *page = new QWidget(this);
    auto *row = new QHBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Выбрать цвет на плане для:"), page);
    auto *radios = new QVBoxLayout(group);
    m_kinds = new QButtonGroup(this);
    for (int i = 0; i <= PlanColors::kHighIndex; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(kKindNames[i]), group);
        // The button id is the kind index, so idClicked hands the kind straight to SelectKind.
        m_kinds->addButton(radio, i);
        radios->addWidget(radio);
    }
    connect(m_kinds, &QButtonGroup::idClicked, this, &TfrmSetupReport::SelectKind);
    row->addWidget(group);

    auto *right = new QVBoxLayout;
    auto *bars = new QGridLayout;
    const QString names[3] = {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")};
    for (int i = 0; i < 3; ++i) {
        m_bars[i] = new QScrollBar(Qt::Horizontal, page);
        m_bars[i]->setRange(0, 255);
        m_bars[i]->setMinimumWidth(160);
        m_values[i] = new QLabel(QStringLiteral("0"), page);
        m_values[i]->setMinimumWidth(28);
        bars->addWidget(new QLabel(names[i], page), i, 0);
        bars->addWidget(m_bars[i], i, 1);
        bars->addWidget(m_values[i], i, 2);
        connect(m_bars[i], &QScrollBar::valueChanged, this, &TfrmSetupReport::scrollChanged);
    }
    right->addLayout(bars);
    m_preview = new TPaintBox(
        [this](QPainter &p, const QRect &r) {
            // Draws from the bars, not from m_planColors, so the preview shows a colour before it
            // is accepted.
            paintKind(p, m_kind, r, QColor(m_bars[0]->value(), m_bars[1]->value(), m_bars[2]->value()));
        },
        page);
    m_preview->setFixedSize(80, 50);
    m_overview = new TPaintBox(
        [this](QPainter &p, const QRect &r) {
            // The overview splits its width evenly, dropping the remainder. With a 303 px inner
            // width and 6 kinds, w = 50 and the last 3 px stay blank.
            const int w = r.width() / (PlanColors::kHighIndex + 1);
            for (int i = 0; i <= PlanColors::kHighIndex; ++i)
                paintKind(p, i, QRect(r.left() + i * w, r.top(), w, r.height()), toQColor(m_planColors.color(i)));
        },
        page);
    m_overview->setFixedHeight(50);
    auto *previews = new QHBoxLayout;
    previews->addWidget(m_preview);
    previews->addWidget(m_overview, 1);
    right->addLayout(previews);
    m_colourLabel = new QLabel(page);
    right->addWidget(m_colourLabel);
    m_accept = new QPushButton(QStringLiteral("Принять"), page);
    connect(m_accept, &QPushButton::clicked, this, &TfrmSetupReport::btAcceptClick);
    right->addWidget(m_accept);
    right->addStretch(1);
    row->addLayout(right, 1);
    return page;
}

QWidget *TfrmSetupReport::buildTablePage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    for (int i = 0; i <= ReportRowColors::kHighIndex; ++i) {
        auto *sample = new QLabel(QString::fromUtf8(kRowNames[i]), page);
        sample->setAutoFillBackground(true);
        sample->setFrameShape(QFrame::Box);
        sample->setMinimumHeight(22);
        // The samples are plain labels, so clicks reach SelectRow through eventFilter, which finds
        // the row by the "row" property set below.
        sample->installEventFilter(this);
        sample->setProperty("row", i);
        m_rowSamples[i] = sample;
        column->addWidget(sample);
    }
    m_rowTitle = new QLabel(page);
    column->addWidget(m_rowTitle);
    m_highlight = new QPushButton(page);
    connect(m_highlight, &QPushButton::clicked, this, &TfrmSetupReport::btHighlightClick);
    column->addWidget(m_highlight);
    column->addStretch(1);
    return page;
}

bool TfrmSetupReport::eventFilter(QObject *watched, QEvent *event)
{
    // Only objects carrying the "row" property, the row samples, are handled here. Returning true
    // consumes the press.
    if (event->type() == QEvent::MouseButtonPress && watched->property("row").isValid()) {
        SelectRow(watched->property("row").toInt());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSetupReport::SelectKind(int kind)
{
    // Out-of-range kinds are pulled to the nearest end; for example, 9 becomes 5.
    m_kind = std::clamp(kind, 0, PlanColors::kHighIndex);
    if (QAbstractButton *b = m_kinds->button(m_kind))
        b->setChecked(true);
    const QColor c = toQColor(m_planColors.color(m_kind));
    SetScrollColour(c.red(), c.green(), c.blue());
}

void TfrmSetupReport::SetScrollColour(int r, int g, int b)
{
    m_bars[0]->setValue(r);
    m_bars[1]->setValue(g);
    m_bars[2]->setValue(b);
    // setValue emits valueChanged only when a value really changes, so this call refreshes the
    // labels and preview even when the new colour equals the old one.
    scrollChanged();
}

void TfrmSetupReport::scrollChanged()
{
    for (int i = 0; i < 3; ++i)
        m_values[i]->setText(QString::number(m_bars[i]->value()));
    m_colourLabel->setText(QStringLiteral("Цвет:R:[%1]G:[%2]B:[%3]")
                               .arg(m_bars[0]->value())
                               .arg(m_bars[1]->value())
                               .arg(m_bars[2]->value()));
    m_preview->update();
}

QString TfrmSetupReport::ColourLabelText() const
{
    return m_colourLabel->text();
}

void TfrmSetupReport::btAcceptClick()
{
    // The only place a plan colour is stored. Moving the bars and choosing another kind without
    // "Принять" discards the edit.
    m_planColors.setColor(m_kind, rgbColor(m_bars[0]->value(), m_bars[1]->value(), m_bars[2]->value()));
    m_overview->update();
}

void TfrmSetupReport::SelectRow(int row)
{
    // Clamped like SelectKind, so kRowNames[m_row] in updateRowPage stays in range.
    m_row = std::clamp(row, 0, ReportRowColors::kHighIndex);
    updateRowPage();
}

void TfrmSetupReport::updateRowPage()
{
    for (int i = 0; i <= ReportRowColors::kHighIndex; ++i) {
        QPalette pal = m_rowSamples[i]->palette();
        // A row that is off is shown white while its stored colour is kept. The selected row is
        // marked by gray text.
        pal.setColor(QPalette::Window, m_rowColors.isOn(i) ? toQColor(m_rowColors.storedColor(i)) : QColor(Qt::white));
        pal.setColor(QPalette::WindowText, i == m_row ? QColor(Qt::gray) : QColor(Qt::black));
        m_rowSamples[i]->setPalette(pal);
    }
    m_rowTitle->setText(QStringLiteral("Строка таблицы:") + QString::fromUtf8(kRowNames[m_row]));
    m_highlight->setText(m_rowColors.isOn(m_row) ? QStringLiteral("Выделение цветом") : QStringLiteral("Не выделять цветом"));
}

void TfrmSetupReport::btHighlightClick()
{
    if (m_rowColors.isOn(m_row)) {
        // Turning off keeps the stored colour, so the next turn-on offers it as the dialog's
        // starting colour.
        m_rowColors.setColor(m_row, m_rowColors.storedColor(m_row), false);
    } else {
        // If chooseColour is empty or returns an invalid colour, the row stays off and only the
        // page is refreshed.
        const QColor chosen = chooseColour ? chooseColour(toQColor(m_rowColors.storedColor(m_row))) : QColor();
        if (chosen.isValid())
            m_rowColors.setColor(m_row, rgbColor(chosen.red(), chosen.green(), chosen.blue()), true);
    }
    updateRowPage();
}

} // namespace sardon::sitedoc
