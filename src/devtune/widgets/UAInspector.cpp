/*
 * A two-column property grid painted by hand on a scroll area's viewport. The rows come from an
 * inspector document loaded from XML, one fixed-height line each under a header. One row at a time
 * is edited in place by a widget chosen from the row's kind. OpenEditor first accepts any earlier
 * edit, then creates the widget and snapshots the row and the handlers into TEditParamData.
 * AcceptEditor takes that snapshot and reads the widget's text. It calls OnChangeValue, then
 * writes to the document only if the handler allowed it and no load happened meanwhile. Focus
 * changes, an event filter on the editor and its children, and key presses drive accepting,
 * cancelling and moving between rows.
 */
#include "devtune/widgets/UAInspector.h"

#include "common/widgets/UDivisorSpinEdit.h"
#include "devtune/widgets/UFileChoise.h"
#include "devtune/widgets/UScriptEditor.h"
#include "devtune/widgets_core/inspector_layout.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <algorithm>

namespace sardon::devtune {

namespace {

// Each row's Kind is compared with these strings, and a kind matching none gets no editor.
const QString kConstKind = QStringLiteral("константа");
const QString kTextKind = QStringLiteral("текст");
const QString kListKind = QStringLiteral("список");
const QString kNumberKind = QStringLiteral("число");
const QString kFileKind = QStringLiteral("файл");
const QString kScriptKind = QStringLiteral("скрипт");

// Width in pixels, the same unit as the other constants here.
constexpr int kTextIndent = 4;      // text inset inside a cell
constexpr int kSplitReach = 4;      // pixels around a border that grab it
constexpr int kHintSlack = 12;      // a hint shows for texts wider than the cell less this
constexpr int kMinColumnWidth = 8;  // a dragged column keeps at least this

// A value as one line of a cell: line breaks read as blanks.
QString CellText(const QString &text)
{
    QString line = text;
    // "\r\n" is replaced first, so a two-character line break becomes one blank rather than two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    return line;
}

// Decimals that show every step of a divisor that is a power of ten; other
// divisors get enough for the core to round the value back.
int DecimalsOf(std::uint32_t divisor)
{
    int decimals = 0;
    std::uint32_t d = divisor;
    // For 1000 the loop runs 1000→100→10→1 and gives 3 decimals. For 250 it stops at 25, which is
    // not 1, so the result is 6. Divisor 1 gives 0. Divisor 0 never enters the loop and gives 6.
    while (d > 1 && d % 10 == 0) {
        d /= 10;
        ++decimals;
    }
    return d == 1 ? decimals : 6;
}

// The unsigned divisor spin edit cannot go below zero: a range with a
// negative start (-40..85) gets a spin box of its own bounds.
QWidget *SignedNumberEditor(QWidget *parent, const TNumberRange &range, const QString &value)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setFrame(false);
    // The C locale keeps a point as the separator whatever the system locale is.
    spin->setLocale(QLocale::c());
    const double divisor = range.Divisor;
    spin->setDecimals(DecimalsOf(range.Divisor));
    // Minimum -400, Maximum 850 and Divisor 10 give a box from -40.0 to 85.0 with a step of 0.1.
    spin->setRange(double(range.Minimum) / divisor, double(range.Maximum) / divisor);
    spin->setSingleStep(1.0 / divisor);
    bool ok = false;
    const double current = QString(value).replace(u',', u'.').toDouble(&ok);
    // "12,5" is read as 12.5; an unparsable value opens the box at its minimum.
    spin->setValue(ok ? current : spin->minimum());
    return spin;
}

// The value as the model writes numbers: a point, no trailing zeros.
QString SignedNumberText(double value, int decimals)
{
    QString text = QLocale::c().toString(value, 'f', decimals);
    // Trailing zeros are stripped only after a point, so "10" with no decimals keeps its zero,
    // while "12.50" becomes "12.5" and "3.000" becomes "3".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

} // namespace

// What an open editor remembers of the row it edits. Handlers are taken when
// the editor opens, so the change goes where the operator saw it going.
struct TAInspector::TEditParamData
{
    // Compared with FLoadCounter on accept; a mismatch means the document was reloaded under the
    // editor.
    int LoadCounter = 0;
    QString Key;
    QString Name;
    QString Value;
    TChangeValueEvent OnChangeValue;
    TNotifyEvent OnAfterChange;
    // The row's index in the document as it stood when the editor opened.
    int Row = -1;
    QString Kind;
};

TAInspector::TAInspector(QWidget *parent) : QAbstractScrollArea(parent)
{
    const QPalette pal = QApplication::palette();
    FBkgColor = pal.color(QPalette::Base);
    FConstColor = pal.color(QPalette::Disabled, QPalette::Text);
    DefaultDir = QCoreApplication::applicationDirPath();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A step of one makes the scroll bar's value a row number, which is read straight into
    // FTopRow.
    verticalScrollBar()->setSingleStep(1);
    // Tracking lets mouseMoveEvent run with no button pressed, for the splitter cursor and the
    // hints.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    SetBorderStyle(TBorderStyle::bsSingle);
    // Focus changes are watched application-wide, so the move of focus out of the editor is seen
    // wherever the focus goes.
    connect(qApp, &QApplication::focusChanged, this, &TAInspector::FocusChanged);
    resize(245, 150);
}

TAInspector::~TAInspector()
{
    // Dropped unaccepted: nobody is left to hear about the change.
    FEditData.reset();
}

void TAInspector::LoadXML(std::string_view document)
{
    // Incremented before loading, so any open edit's snapshot no longer matches and its change is
    // not written into the new document.
    ++FLoadCounter;
    FDocument.Load(document);
    // Row indices of the old document mean nothing in the new one.
    FSelected = -1;
    FHintCell = {-1, -1};
    UpdateScrollBar();
    if (FAutoAligment)
        ApplyAutoAligment();
    viewport()->update();
}

int TAInspector::ColumnWidth(int column) const
{
    // Column numbers other than 0 and 1 report zero width.
    return column == 0 || column == 1 ? FColumnWidths[column] : 0;
}

void TAInspector::SetColumnWidth(int column, int pixels)
{
    if (column != 0 && column != 1)
        return;
    FColumnWidths[column] = std::max(0, pixels);
    if (FAutoAligment)
        ApplyAutoAligment();
    PlaceEditor();
    viewport()->update();
}

QString TAInspector::RowName(int row) const
{
    return QString::fromStdString(FDocument.Row(row).RawName);
}

void TAInspector::SetBkgColor(const QColor &color)
{
    FBkgColor = color;
    viewport()->update();
}

void TAInspector::SetConstColor(const QColor &color)
{
    FConstColor = color;
    viewport()->update();
}

void TAInspector::SetBorderStyle(TBorderStyle style)
{
    FBorderStyle = style;
    if (style == TBorderStyle::bsSingle) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void TAInspector::SetAutoAligment(bool on)
{
    // Takes effect with the next resize or column change, as a property set
    // before the control is first shown must.
    FAutoAligment = on;
}

void TAInspector::ApplyAutoAligment()
{
    // With no rows, the widget width less 4 is used instead of the viewport width.
    const int usable = RowCount() > 0 ? viewport()->width() : width() - 4;
    const auto [first, second] = AutoAlignColumns(FColumnWidths[0], FColumnWidths[1], usable);
    FColumnWidths[0] = first;
    FColumnWidths[1] = second;
}

int TAInspector::VisibleRowCount() const
{
    // The header takes one row's height. A viewport 5 rows and 3 pixels high gives (4 rows + 3) /
    // row height = 4 full rows.
    return std::max(0, (viewport()->height() - kRowHeight) / kRowHeight);
}

QRect TAInspector::CellRect(int row, int column) const
{
    // The value column starts one pixel past the name column, leaving room for the divider line.
    const int x = column == 0 ? 0 : FColumnWidths[0] + 1;
    // The row at FTopRow sits just below the header; rows above it get negative y.
    const int y = kRowHeight + (row - FTopRow) * kRowHeight;
    // One pixel short of a row, so the grid line under the cell is not covered.
    return QRect(x, y, FColumnWidths[column == 0 ? 0 : 1], kRowHeight - 1);
}

void TAInspector::UpdateScrollBar()
{
    const int visible = VisibleRowCount();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(std::max(1, visible));
    // The bar's maximum lets the last row reach the bottom: 20 rows with 8 visible give 0..12.
    bar->setRange(0, std::max(0, RowCount() - visible));
    // setRange may clamp the value, so the top row is read back from the bar.
    FTopRow = bar->value();
}

void TAInspector::scrollContentsBy(int, int)
{
    // The deltas are ignored because painting is rebuilt from the bar's value rather than by
    // shifting pixels.
    FTopRow = verticalScrollBar()->value();
    PlaceEditor();
    viewport()->update();
}

void TAInspector::resizeEvent(QResizeEvent *event)
{
    // The base class runs first so the viewport size used below is already updated.
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
    if (FAutoAligment)
        ApplyAutoAligment();
    PlaceEditor();
}

void TAInspector::EnsureVisible(int row)
{
    // At least one row counts as visible, so even a tiny viewport scrolls to the row. With top 0
    // and 5 visible rows, row 7 gives a top of 3.
    const int visible = std::max(1, VisibleRowCount());
    int top = FTopRow;
    if (row < top)
        top = row;
    else if (row >= top + visible)
        top = row - visible + 1;
    verticalScrollBar()->setValue(top);
    // Read back because setValue clamps to the bar's range.
    FTopRow = verticalScrollBar()->value();
}

void TAInspector::Select(int row)
{
    if (RowCount() == 0)
        return;
    // Out-of-range rows are clamped, so Up on the first row and Down on the last leave the
    // selection in place.
    FSelected = std::clamp(row, 0, RowCount() - 1);
    EnsureVisible(FSelected);
    viewport()->update();
}

void TAInspector::SetSelectedRow(int row)
{
    // Unlike Select, an out-of-range row clears the selection instead of clamping.
    if (row < 0 || row >= RowCount()) {
        FSelected = -1;
        viewport()->update();
        return;
    }
    Select(row);
}

// --- painting --------------------------------------------------------------

void TAInspector::paintEvent(QPaintEvent *)
{
    // The whole viewport is repainted each time: background, then header, then the visible rows.
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    p.fillRect(area, FBkgColor);

    const QPalette pal = palette();
    const QFontMetrics fm(font());
    const QColor gridColor = pal.color(QPalette::Mid);

    // Header: two raised cells.
    const QString titles[2] = {QStringLiteral("Свойство"), QStringLiteral("Значение")};
    for (int c = 0; c < 2; ++c) {
        QStyleOptionHeader option;
        option.initFrom(viewport());
        // Each header is one pixel wider than its column, so the two headers share their border
        // pixel.
        option.rect = QRect(c == 0 ? 0 : FColumnWidths[0], 0, FColumnWidths[c] + 1, kRowHeight);
        option.section = c;
        option.position = c == 0 ? QStyleOptionHeader::Beginning : QStyleOptionHeader::End;
        option.text = CutTextToWidth(titles[c], FColumnWidths[c] - 2 * kTextIndent,
                                     [&fm](const QString &s) { return fm.horizontalAdvance(s); });
        option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.state |= QStyle::State_Raised;
        // Styles may leave a clip or pen behind.
        p.save();
        style()->drawControl(QStyle::CE_Header, &option, &p, viewport());
        p.restore();
    }

    // One extra row is painted so that a partly visible bottom row is drawn too.
    const int last = std::min(RowCount(), FTopRow + VisibleRowCount() + 1);
    // The selection keeps its active colours while focus is inside the editor.
    const bool active = hasFocus() || (FEditor && FEditor->hasFocus());
    for (int r = FTopRow; r < last; ++r) {
        const TInspectorRow &row = FDocument.Row(r);
        const QRect nameCell = CellRect(r, 0);
        const QRect valueCell = CellRect(r, 1);
        QColor nameColor = pal.color(QPalette::Text);
        if (r == FSelected) {
            p.fillRect(nameCell, pal.color(active ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
            nameColor = pal.color(active ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
        }
        const QColor valueColor = row.Kind == kConstKind ? FConstColor : pal.color(QPalette::Text);
        auto width = [&fm](const QString &s) { return fm.horizontalAdvance(s); };
        p.setPen(nameColor);
        p.drawText(nameCell.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   CutTextToWidth(CellText(row.Name), nameCell.width() - 2 * kTextIndent, width));
        // The value text is left out only under an editor opened on the current load; after a
        // reload, the row's value is painted again.
        if (!(FEditor && FEditData && FEditData->Row == r && FEditData->LoadCounter == FLoadCounter)) {
            p.setPen(valueColor);
            p.drawText(valueCell.adjusted(kTextIndent, 0, 0, 0),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       CutTextToWidth(CellText(row.Value), valueCell.width() - 2 * kTextIndent, width));
        }
        p.setPen(gridColor);
        const int bottom = nameCell.bottom() + 1;
        p.drawLine(0, bottom, valueCell.right(), bottom);
        p.drawLine(FColumnWidths[0], nameCell.top(), FColumnWidths[0], bottom);
    }
}

// --- input -----------------------------------------------------------------

void TAInspector::keyPressEvent(QKeyEvent *event)
{
    const int page = std::max(1, VisibleRowCount());
    const int current = FSelected < 0 ? -1 : FSelected;
    switch (event->key()) {
    // With nothing selected, Up and PageUp go to row 0, and Down moves from -1 to row 0. Select
    // clamps every result.
    case Qt::Key_Up: Select(current < 0 ? 0 : current - 1); break;
    case Qt::Key_Down: Select(current + 1); break;
    case Qt::Key_PageUp: Select(current < 0 ? 0 : current - page); break;
    case Qt::Key_PageDown: Select(current + page); break;
    case Qt::Key_Home: Select(0); break;
    case Qt::Key_End: Select(RowCount() - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FSelected >= 0)
            OpenEditor(FSelected);
        break;
    // Other keys go to the base class, and the event is not accepted here.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

int TAInspector::ColumnBorderAt(int x) const
{
    // Column 0 is checked first, so when both borders are within reach the left one wins.
    const int borders[2] = {FColumnWidths[0], FColumnWidths[0] + 1 + FColumnWidths[1]};
    for (int c = 0; c < 2; ++c)
        if (std::abs(x - borders[c]) <= kSplitReach)
            return c;
    return -1;
}

void TAInspector::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (pos.y() < kRowHeight) {
        // A drag can start only in the header; the value is -1 when the press is not near a
        // border.
        FDragColumn = ColumnBorderAt(pos.x());
        return;
    }
    // Row 10 at the top and a press 3 rows and 2 pixels below the header's bottom edge gives row
    // 13. Presses right of the value column are ignored.
    const int row = FTopRow + (pos.y() - kRowHeight) / kRowHeight;
    if (row < RowCount() && pos.x() <= FColumnWidths[0] + 1 + FColumnWidths[1])
        Select(row);
}

void TAInspector::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (FDragColumn >= 0) {
        const int left = FDragColumn == 0 ? 0 : FColumnWidths[0] + 1;
        // The width is measured from the column's left edge and never drops below kMinColumnWidth.
        SetColumnWidth(FDragColumn, std::max(kMinColumnWidth, pos.x() - left));
        return;
    }
    const bool split = pos.y() < kRowHeight && ColumnBorderAt(pos.x()) >= 0;
    viewport()->setCursor(split ? Qt::SplitHCursor : Qt::ArrowCursor);
    ShowHotHint(pos);
}

void TAInspector::mouseReleaseEvent(QMouseEvent *)
{
    FDragColumn = -1;
}

void TAInspector::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || pos.y() < kRowHeight)
        return;
    const int row = FTopRow + (pos.y() - kRowHeight) / kRowHeight;
    const QRect value = CellRect(row, 1);
    // Only double clicks inside the value cell open an editor.
    if (row < RowCount() && pos.x() >= value.left() && pos.x() <= value.right())
        OpenEditor(row);
}

bool TAInspector::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        // Clearing the remembered cell lets the hint show again when the mouse comes back to the
        // same cell.
        FHintCell = {-1, -1};
        QToolTip::hideText();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TAInspector::ShowHotHint(const QPoint &pos)
{
    QPoint cell{-1, -1};
    if (pos.y() >= kRowHeight) {
        const int row = FTopRow + (pos.y() - kRowHeight) / kRowHeight;
        // The cell is kept as (column, row) in x and y; gaps between cells leave it at (-1, -1).
        for (int c = 0; c < 2 && row < RowCount(); ++c)
            if (CellRect(row, c).contains(pos))
                cell = {c, row};
    }
    // Moving within the same cell keeps the current hint instead of showing it again.
    if (cell == FHintCell)
        return;
    FHintCell = cell;
    QToolTip::hideText();
    if (!FHotHint || cell.y() < 0)
        return;
    const TInspectorRow &row = FDocument.Row(cell.y());
    const QString text = CellText(cell.x() == 0 ? row.Name : row.Value);
    const QRect rect = CellRect(cell.y(), cell.x());
    // The hint shows only for text wider than the cell less kHintSlack pixels.
    if (QFontMetrics(font()).horizontalAdvance(text) <= rect.width() - kHintSlack)
        return;
    // The hint shows the first line of the raw text, not the flattened cell text. Passing the cell
    // rectangle hides the hint when the mouse leaves that cell.
    QToolTip::showText(viewport()->mapToGlobal(rect.bottomLeft() + QPoint(0, 2)),
                       FirstLine(cell.x() == 0 ? row.Name : row.Value), viewport(), rect);
}

// --- editors ---------------------------------------------------------------

void TAInspector::OpenEditorWithText(int row, const QString &text)
{
    FPendingText = text;
    OpenEditor(row);
}

void TAInspector::OpenEditor(int row)
{
    // The text is taken out first, so it is cleared even when the row is invalid or no editor
    // opens.
    const QString pending = std::exchange(FPendingText, QString());
    if (row < 0 || row >= RowCount())
        return;
    Select(row);
    QPointer<TAInspector> self(this);
    // Moving focus to the grid makes FocusChanged accept the old editor; the explicit call below
    // covers the case where no focus event arrives.
    setFocus(Qt::OtherFocusReason);
    // Without focus events (an inactive window) the old editor is accepted here.
    AcceptEditor();
    // The change handler may have loaded another document or closed us.
    if (!self || row >= RowCount())
        return;
    // Selected again, because the change handler may have moved the selection.
    Select(row);
    // A viewport too short for any row opens no editor.
    if (row < FTopRow || row >= FTopRow + VisibleRowCount())
        return;

    const TInspectorRow &data = FDocument.Row(row);
    QWidget *editor = CreateEditor(data);
    if (!editor)
        return;
    FEditData = std::make_unique<TEditParamData>();
    FEditData->LoadCounter = FLoadCounter;
    FEditData->Key = QString::fromStdString(FDocument.Key());
    FEditData->Name = data.Name;
    FEditData->Value = data.Value;
    FEditData->OnChangeValue = OnChangeValue;
    FEditData->OnAfterChange = OnAfterChange;
    FEditData->Row = row;
    FEditData->Kind = data.Kind;
    FEditor = editor;

    // The filter goes on the children too, so keys typed inside compound editors reach
    // eventFilter.
    editor->installEventFilter(this);
    for (QWidget *child : editor->findChildren<QWidget *>())
        child->installEventFilter(this);
    PlaceEditor();
    editor->show();
    // Focus as by the keyboard, so that edit boxes select their text and
    // typing replaces it.
    editor->setFocus(Qt::TabFocusReason);
    // All selected, as focus by the keyboard does, but shown from the start:
    // a long value is read from its beginning.
    if (auto *edit = qobject_cast<QLineEdit *>(editor->focusProxy() ? editor->focusProxy() : editor))
        edit->setSelection(int(edit->text().size()), -int(edit->text().size()));
    viewport()->update();

    QWidget *target = editor;
    // Pending characters go to the innermost focus proxy as press and release pairs.
    // OpenEditorWithText(r, "12") types 1 then 2 over the selected value.
    while (target->focusProxy())
        target = target->focusProxy();
    for (const QChar ch : pending) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &release);
    }
}

QWidget *TAInspector::CreateEditor(const TInspectorRow &row)
{
    QWidget *parent = viewport();
    const QString folder = row.Folder.isEmpty() ? DefaultDir : row.Folder;
    if (row.Kind == kConstKind) {
        // A focusable label lets a constant row take part in the editing flow. EditorText reports
        // its stored value, so accepting a constant changes nothing.
        auto *label = new QLabel(row.Value, parent);
        label->setFocusPolicy(Qt::StrongFocus);
        label->setIndent(kTextIndent);
        label->setAutoFillBackground(true);
        // Children of the viewport inherit its Base role; the label paints
        // with its own roles instead.
        label->setBackgroundRole(QPalette::Window);
        label->setForegroundRole(QPalette::WindowText);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, FBkgColor);
        pal.setColor(QPalette::WindowText, FConstColor);
        label->setPalette(pal);
        return label;
    }
    if (row.Kind == kTextKind) {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        // A limit of zero or less leaves the length unrestricted.
        if (const int limit = TInspectorDocument::TextLimit(row); limit > 0)
            edit->setMaxLength(limit);
        edit->setText(row.Value);
        return edit;
    }
    if (row.Kind == kListKind) {
        auto *box = new QComboBox(parent);
        box->setFrame(false);
        box->addItems(row.Choices);
        // A value missing from the choices gives index -1 and an empty box; EditorText then keeps
        // the stored value.
        box->setCurrentIndex(int(row.Choices.indexOf(row.Value)));
        return box;
    }
    if (row.Kind == kNumberKind) {
        QString error;
        const auto range = TInspectorDocument::NumberRange(row, &error);
        if (!range) {
            if (OnEditorError)
                OnEditorError(error);
            else
                QMessageBox::critical(window(), QCoreApplication::applicationName(), error);
            // No editor opens, so OpenEditor returns without edit data and nothing is later
            // accepted.
            return nullptr;
        }
        if (!range->Unsigned())
            return SignedNumberEditor(parent, *range, row.Value);
        auto *spin = new TDivisorSpinEdit(parent);
        spin->setFrame(false);
        spin->SetSeparator(u'.');
        spin->SetDivisor(range->Divisor);
        spin->SetMaxValue(quint32(range->Maximum));
        spin->SetMinValue(quint32(range->Minimum));
        spin->SetText(row.Value);
        return spin;
    }
    if (row.Kind == kFileKind) {
        auto *file = new TFileChoise(parent);
        file->InitialDir = folder;
        file->DefaultExt = row.Extension;
        file->Filter = row.Filter;
        file->Edit()->setFrame(false);
        file->SetText(row.Value);
        return file;
    }
    if (row.Kind == kScriptKind) {
        auto *script = new TScriptEditor(parent);
        script->InitialDir = folder;
        script->DefaultExt = row.Extension;
        script->Filter = ScriptFilter(row.Hint, row.Extension);
        script->Caption = row.Name;
        script->Words = row.Words;
        script->Edit()->setFrame(false);
        script->SetText(row.Value);
        return script;
    }
    return nullptr;
}

void TAInspector::PlaceEditor()
{
    if (!FEditor || !FEditData)
        return;
    const int row = FEditData->Row;
    // An editor scrolled out of view is hidden, not destroyed, and its edit stays pending.
    if (row < FTopRow || row >= FTopRow + VisibleRowCount()) {
        FEditor->hide();
        return;
    }
    const QRect cell = CellRect(row, 1);
    // Full row height, so the editor also covers the grid line below the cell.
    FEditor->setGeometry(cell.left(), cell.top(), cell.width(), kRowHeight);
    FEditor->show();
}

QString TAInspector::EditorText() const
{
    if (auto *edit = qobject_cast<QLineEdit *>(FEditor.data()))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(FEditor.data()))
        // Leaving a list without choosing keeps the value; it never empties it.
        return box->currentIndex() >= 0 ? box->currentText() : FEditData->Value;
    if (auto *spin = qobject_cast<TDivisorSpinEdit *>(FEditor.data())) {
        // The range applies as on leaving the box, also when no focus event
        // came, and the value is reported as the box shows it ("12.7" typed
        // for a whole number is 13), never as typed.
        const quint32 bounded = std::clamp(spin->Value(), spin->MinValue(), spin->MaxValue());
        spin->SetValue(bounded);
        return spin->Text();
    }
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(FEditor.data())) {
        spin->interpretText();
        return SignedNumberText(spin->value(), spin->decimals());
    }
    if (auto *field = qobject_cast<TButtonEdit *>(FEditor.data()))
        return field->Text();
    // Labels and other widgets report the stored value, so accepting them never changes anything.
    return FEditData->Value;
}

void TAInspector::DisposeEditor()
{
    // FEditor is cleared first, so calls made while this one runs see no editor.
    QWidget *editor = std::exchange(FEditor, nullptr);
    if (!editor)
        return;
    // Filters are removed now, because the widget lives on until deferred deletion and could
    // otherwise still send keys here.
    editor->removeEventFilter(this);
    for (QWidget *child : editor->findChildren<QWidget *>())
        child->removeEventFilter(this);
    editor->hide();
    // Never inside the editor's own event: the key or focus handler that got
    // us here may still be running on it.
    editor->deleteLater();
}

void TAInspector::AcceptEditor()
{
    if (!FEditData)
        return;
    // With the editor already gone, the stored value is used, and the unchanged-value check below
    // then ends the accept.
    const QString text = FEditor ? EditorText() : FEditData->Value;
    // Taken off before anything else runs, so that focus moves during a
    // modal dialog in the handler cannot accept the same edit again.
    const std::unique_ptr<TEditParamData> data = std::move(FEditData);
    DisposeEditor();
    viewport()->update();
    // An unchanged value calls no handler.
    if (text == data->Value)
        return;
    bool canExit = true;
    if (data->OnChangeValue) {
        QPointer<TAInspector> self(this);
        data->OnChangeValue(data->Key, data->Name, text, canExit);
        // The handler may have destroyed the inspector; nothing may touch members after that.
        if (!self)
            return;
    }
    // A reload during the handler, or a handler that clears canExit, leaves the document as it
    // was.
    if (data->LoadCounter != FLoadCounter || !canExit)
        return;
    FDocument.SetValue(data->Row, text);
    viewport()->update();
    if (data->OnAfterChange)
        data->OnAfterChange();
}

void TAInspector::CloseEditor()
{
    if (!FEditor && !FEditData)
        return;
    // Focus is checked before disposal, because hiding the editor would move it. Only a grid that
    // held the focus through its editor takes it back.
    const bool hadFocus = FEditor && (FEditor->hasFocus() || FEditor->isAncestorOf(QApplication::focusWidget()));
    FEditData.reset();
    DisposeEditor();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

bool TAInspector::IsInEditor(const QObject *object) const
{
    if (!FEditor || !object)
        return false;
    // Walks the parent chain, so any widget nested in the editor counts as inside it.
    for (const QObject *o = object; o; o = o->parent())
        if (o == FEditor)
            return true;
    return false;
}

void TAInspector::FocusChanged(QWidget *old, QWidget *now)
{
    // Only a move from inside the editor to somewhere outside it counts as leaving.
    if (!FEditData || !IsInEditor(old) || IsInEditor(now))
        return;
    // Focus going to another window (a dialog the editor opened, a list's
    // pop-up, another program) is not leaving the editor.
    if (!now || now->window() != window())
        return;
    AcceptEditor();
}

bool TAInspector::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !IsInEditor(watched))
        return QAbstractScrollArea::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != window())
        return QAbstractScrollArea::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is ignored, so keypad arrows and Enter act like the main keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (mods != Qt::NoModifier)
            break;
        const int step = key->key() == Qt::Key_Up ? -1 : 1;
        // Read before AcceptEditor, which takes FEditData away.
        const int from = FEditData ? FEditData->Row : FSelected;
        QPointer<TAInspector> self(this);
        setFocus(Qt::OtherFocusReason);
        AcceptEditor();
        if (!self)
            return true;
        if (RowCount() > 0) {
            // Select clamps, so Down on the last row reopens the editor on that same row.
            Select(from + step);
            OpenEditor(FSelected);
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        setFocus(Qt::OtherFocusReason);
        AcceptEditor();
        return true;
    case Qt::Key_Escape:
        // Escape drops the edit without calling any handler.
        CloseEditor();
        setFocus(Qt::OtherFocusReason);
        return true;
    default: break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace sardon::devtune
