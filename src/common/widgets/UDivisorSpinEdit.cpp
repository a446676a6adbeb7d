/*
 * Implements a spin box over an unsigned 32-bit value, written as text by formatDivided and read
 * back by parseDivided with the current divisor and separator. The line edit's text is the only
 * store of the value: Value() parses it on each call, and every setter and step writes it back
 * through showValue. Keys are filtered one character at a time while the validator accepts
 * everything. The range is applied by clampToRange on focus changes, SetText and paste. Arrow
 * keys, Page keys, the wheel and stepBy all go through stepValue, which clamps.
 */
#include "common/widgets/UDivisorSpinEdit.h"

#include "common/widgets/divided_number.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

#include <algorithm>

namespace sardon {

using sardon::widgets::formatDivided;
using sardon::widgets::parseDivided;

TDivisorSpinEdit::TDivisorSpinEdit(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    connect(lineEdit(), &QLineEdit::textChanged, this, &TDivisorSpinEdit::OnChange);
    // Writes a first text so that Value() has something to parse. The connect above runs first, so
    // this write can already fire OnChange.
    showValue(0);
}

quint32 TDivisorSpinEdit::Value()
{
    if (const auto v = parseDivided(Text(), m_divisor, m_separator))
        return *v;
    // A text that parseDivided rejects is overwritten with MinValue. Reading the value can
    // therefore change the text and fire OnChange.
    showValue(m_min);
    return m_min;
}

void TDivisorSpinEdit::SetValue(quint32 value)
{
    showValue(value);
}

void TDivisorSpinEdit::SetDivisor(quint32 divisor)
{
    if (divisor == 0 || divisor == m_divisor)
        return;
    // The value is read with the old divisor and shown with the new one, so the number is kept and
    // only its text changes. For example, raw 15 shows "1,5" under divisor 10.
    const quint32 v = Value();
    m_divisor = divisor;
    showValue(v);
}

void TDivisorSpinEdit::SetMinValue(quint32 value)
{
    // Refusing a minimum above the maximum keeps m_min <= m_max, which std::clamp in stepValue
    // needs.
    if (value > m_max)
        return;
    m_min = value;
    if (Value() < m_min)
        showValue(m_min);
}

void TDivisorSpinEdit::SetMaxValue(quint32 value)
{
    // The mirror of SetMinValue: the range never inverts.
    if (value < m_min)
        return;
    m_max = value;
    if (Value() > m_max)
        showValue(m_max);
}

void TDivisorSpinEdit::SetSeparator(QChar separator)
{
    if (separator == m_separator)
        return;
    // As in SetDivisor, the text is parsed with the old separator before the switch. Otherwise the
    // old text could no longer be read.
    const quint32 v = Value();
    m_separator = separator;
    showValue(v);
}

QString TDivisorSpinEdit::Text() const
{
    return lineEdit()->text();
}

void TDivisorSpinEdit::SetText(const QString &text)
{
    lineEdit()->setText(text);
    clampToRange();
}

void TDivisorSpinEdit::stepBy(int steps)
{
    stepValue(steps);
}

QValidator::State TDivisorSpinEdit::validate(QString &, int &) const
{
    // Typing is filtered key by key and the text judged when it is read;
    // half-typed texts ("-", "1,") must stay editable.
    return QValidator::Acceptable;
}

QSize TDivisorSpinEdit::sizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    const QString widest = formatDivided(m_max, m_divisor, m_separator);
    // The width fits the formatted maximum and is at least three digits wide, plus 4 pixels. The
    // style then adds room for the arrows and the frame.
    const int w = std::max(fm.horizontalAdvance(widest), fm.horizontalAdvance(QStringLiteral("000"))) + 4;
    const int h = lineEdit()->sizeHint().height();
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, QSize(w, h), this);
}

QSize TDivisorSpinEdit::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout never squeezes the field below its widest value.
    return sizeHint();
}

QAbstractSpinBox::StepEnabled TDivisorSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    // Uses peekValue rather than Value because this const method runs while painting. An
    // unparsable text must not be rewritten here, so it counts as MinValue.
    const quint32 v = peekValue();
    StepEnabled e = StepNone;
    if (v < m_max)
        e |= StepUpEnabled;
    if (v > m_min)
        e |= StepDownEnabled;
    return e;
}

bool TDivisorSpinEdit::isAcceptedKey(QChar c) const
{
    // Only ASCII digits pass; other Unicode digits that isDigit accepts are refused.
    if (c.isDigit() && c.unicode() < 128)
        return true;
    if (c == u'+' || c == u'-' || c == u'.' || c == m_separator)
        return true;
    // Backspace and the other control characters (Ctrl+C, Ctrl+V, ...), but
    // Enter is not text.
    const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f;
    // For example, Backspace (0x08) and Ctrl+V (0x16) pass, while Enter's '\r' is refused and
    // beeps.
    return control && c != u'\r' && c != u'\n';
}

void TDivisorSpinEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Plain and with Shift alike: one unit, the key goes no further.
        stepValue(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Page keys step by one whole displayed unit. With divisor 10, PageUp adds 10 to the raw
        // value, so "1,5" becomes "2,5".
        stepValue(event->key() == Qt::Key_PageUp ? qint64(m_divisor) : -qint64(m_divisor));
        event->accept();
        return;
    default:
        break;
    }
    // Paste is checked before the character filter, which would refuse its control character.
    // After pasting, the result is clamped.
    if (event->matches(QKeySequence::Paste)) {
        QAbstractSpinBox::keyPressEvent(event);
        clampToRange();
        return;
    }
    const QString typed = event->text();
    const bool refused = std::any_of(typed.cbegin(), typed.cend(),
                                     [this](QChar c) { return !isAcceptedKey(c); });
    if (refused) {
        // The beep and KeyRefused fire for any text holding even one refused character, including
        // Enter.
        QApplication::beep();
        emit KeyRefused();
        // Not text, but Enter still reaches the dialog's default button.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->ignore();
        else
            event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TDivisorSpinEdit::wheelEvent(QWheelEvent *event)
{
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    // One unit per notch; touchpads deliver fractions of a notch.
    m_wheelRemainder += event->angleDelta().y();
    // Integer division truncates toward zero, so the remainder keeps its sign. Deltas of 60 and
    // then 60 give 0 notches, then 1 with remainder 0. A delta of -150 gives -1 notch and keeps
    // -30.
    const int notches = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        stepValue(notches);
    event->accept();
}

void TDivisorSpinEdit::focusInEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusInEvent(event);
    clampToRange();
}

void TDivisorSpinEdit::focusOutEvent(QFocusEvent *event)
{
    clampToRange();
    QAbstractSpinBox::focusOutEvent(event);
}

void TDivisorSpinEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu's Paste is a paste like Ctrl+V.
    const QString before = Text();
    QAbstractSpinBox::contextMenuEvent(event);
    // Clamps only when the menu changed the text, for example by a paste or a delete.
    if (Text() != before)
        clampToRange();
}

quint32 TDivisorSpinEdit::peekValue() const
{
    return parseDivided(Text(), m_divisor, m_separator).value_or(m_min);
}

void TDivisorSpinEdit::stepValue(qint64 delta)
{
    // The sum is computed in 64 bits, so stepping past 0 or 4294967295 clamps instead of wrapping.
    // For example, 2 stepped by -5 gives -3, which is clamped to MinValue.
    const qint64 v = std::clamp<qint64>(qint64(Value()) + delta, m_min, m_max);
    showValue(quint32(v));
    // Selecting the text lets the next typed digits replace the stepped value.
    selectAll();
}

void TDivisorSpinEdit::clampToRange()
{
    const quint32 v = Value();
    if (v < m_min)
        showValue(m_min);
    else if (v > m_max)
        showValue(m_max);
}

void TDivisorSpinEdit::showValue(quint32 value)
{
    const QString text = formatDivided(value, m_divisor, m_separator);
    // Skipping an unchanged text avoids a redundant textChanged and OnChange, and leaves the
    // cursor alone.
    if (text != lineEdit()->text())
        lineEdit()->setText(text);
    update(); // the arrows' enabled state follows the value
}

} // namespace sardon
