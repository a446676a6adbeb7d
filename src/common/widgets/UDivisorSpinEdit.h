#pragma once
// Numeric edit with spin buttons that shows an unsigned 32-bit value with
// fixed decimals: the text is value / Divisor with Separator as the decimal
// separator (Divisor 10, value 15 -> "1,5").

#include <QAbstractSpinBox>
#include <QtGlobal>

namespace sardon {

class TDivisorSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
    Q_PROPERTY(quint32 Value READ Value WRITE SetValue)
    Q_PROPERTY(quint32 Divisor READ Divisor WRITE SetDivisor)
    Q_PROPERTY(quint32 MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(quint32 MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(QChar Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit TDivisorSpinEdit(QWidget *parent = nullptr);

    // Parses the text; an unparsable text is replaced by MinValue, which is
    // returned. The range is not applied here (typing may pass through values
    // outside it); it is applied on focus changes, SetText and paste.
    quint32 Value();
    void SetValue(quint32 value);

    quint32 Divisor() const { return m_divisor; }
    void SetDivisor(quint32 divisor); // 0 is ignored; the value is kept
    quint32 MinValue() const { return m_min; }
    void SetMinValue(quint32 value);  // ignored above MaxValue
    quint32 MaxValue() const { return m_max; }
    void SetMaxValue(quint32 value);  // ignored below MinValue
    QChar Separator() const { return m_separator; }
    void SetSeparator(QChar separator);
    QString Text() const;
    void SetText(const QString &text);

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The text changed, by typing or from code.
    void OnChange();
    // A typed key was refused (the edit has beeped).
    void KeyRefused();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool isAcceptedKey(QChar c) const;
    quint32 peekValue() const;
    void stepValue(qint64 delta);
    void clampToRange();
    void showValue(quint32 value);

    quint32 m_divisor = 1;
    quint32 m_min = 0;
    quint32 m_max = 4294967295u;
    QChar m_separator = u',';
    int m_wheelRemainder = 0;
};

} // namespace sardon
