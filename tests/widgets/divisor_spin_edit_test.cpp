/*
 * Checks the fixed-decimal number edit and its two helpers. parseDivided turns text such as "1,5"
 * into the stored integer (text × divisor), and formatDivided turns an integer back into text over
 * the divisor. The table tests pin the rounding, clamping and refusal rules of both helpers, and
 * check that every formatted value parses back unchanged. The widget tests drive a shown
 * TDivisorSpinEdit through its inner QLineEdit, keys, paste, wheel and focus changes. They check
 * that the value is brought into MinValue..MaxValue at each of those points.
 */
#include "common/widgets/UDivisorSpinEdit.h"
#include "common/widgets/divided_number.h"

#include "qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace sardon;

using sardon::widgets::formatDivided;
using sardon::widgets::parseDivided;

namespace {

// One parse input and the stored integer it should give; nullopt means parseDivided refuses the
// text as no number.
struct ParseCase {
    const char *text;
    quint32 divisor;
    QChar separator;
    std::optional<quint32> expected;
};

TEST(DivisorSpinEdit, ParsesTextTimesDivisorRoundingTiesToEven)
{
    // Worked example: "2,27" with divisor 10 is 22.7, which rounds to 23. Negatives clamp to 0 and
    // anything past 4294967295 clamps to that top. Rubbish, a lone sign or separator, two
    // separators, inner spaces, exponents and non-ASCII digits give nullopt.
    const ParseCase cases[] = {
        {"1,5", 10, u',', 15},
        {"2,27", 10, u',', 23},
        {"2,25", 10, u',', 22},     // 22.5: tie goes to the even 22
        {"2,35", 10, u',', 24},     // 23.5: tie goes to the even 24
        {"0,5", 1, u',', 0},
        {"1,5", 1, u',', 2},
        {"2.5", 1, u',', 2},        // "." is a decimal point too
        {"1.005", 100, u',', 100},  // 100.5 exactly, not 100.49999
        {"1.015", 100, u',', 102},
        {"2,2500000000000000000001", 10, u',', 23}, // beyond the kept digits, still above the tie
        {",5", 10, u',', 5},
        {"5,", 10, u',', 50},
        {" 7 ", 1, u',', 7},
        {"+3", 1, u',', 3},
        {"-3", 1, u',', 0},
        {"-0,4", 1, u',', 0},
        {"4294967295", 1, u',', 4294967295u},
        {"4294967296", 1, u',', 4294967295u},
        {"99999999999999999999999", 1000, u',', 4294967295u},
        {"429496,7295", 10000, u',', 4294967295u},
        {"1;5", 10, u';', 15},
        {"abc", 1, u',', std::nullopt},
        {"", 1, u',', std::nullopt},
        {"-", 1, u',', std::nullopt},
        {",", 10, u',', std::nullopt},
        {"1,2,3", 10, u',', std::nullopt},
        {"1 2", 1, u',', std::nullopt},
        {"1e3", 1, u',', std::nullopt},
        {"١٢", 1, u',', std::nullopt},     // non-ASCII digits are no number here
    };
    for (const auto &c : cases) {
        // The trace names the failing input in the message, since the whole table runs inside one
        // test.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDivided(QString::fromUtf8(c.text), c.divisor, c.separator), c.expected);
    }
}

TEST(DivisorSpinEdit, FormatsValueOverDivisor)
{
    struct Case {
        quint32 value;
        quint32 divisor;
        QChar separator;
        const char *expected;
    };
    // Division keeps at most 15 fractional digits and drops trailing zeros: 1/3 shows
    // "0,333333333333333", 2/3 rounds its last digit up, and 20/10 shows "2" with no separator at
    // all.
    const Case cases[] = {
        {15, 10, u',', "1,5"},
        {20, 10, u',', "2"},
        {0, 10, u',', "0"},
        {5, 1000, u',', "0,005"},
        {150, 100, u'.', "1.5"},
        {1, 3, u',', "0,333333333333333"},
        {2, 3, u',', "0,666666666666667"},
        {4294967295u, 1, u',', "4294967295"},
        {4294967295u, 4294967295u, u',', "1"},
        {4294967294u, 4294967295u, u',', "0,999999999767169"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatDivided(c.value, c.divisor, c.separator), QString::fromUtf8(c.expected));
    }
}

TEST(DivisorSpinEdit, FormattedTextReadsBackAsTheSameValue)
{
    // Divisors 3 and 7 give quotients that never end, and the full 32-bit maximum is included. The
    // test expects the 15 kept digits to be enough for parseDivided's rounding to land on the same
    // integer, e.g. 4294967294 over 4294967295 shows 0,999999999767169 and reads back as
    // 4294967294.
    const quint32 divisors[] = {1, 3, 7, 10, 1000, 65537, 4294967295u};
    const quint32 values[] = {0, 1, 2, 5, 99, 12345, 2147483647u, 4294967294u, 4294967295u};
    for (quint32 d : divisors)
        for (quint32 v : values) {
            SCOPED_TRACE(testing::Message() << v << " / " << d);
            EXPECT_EQ(parseDivided(formatDivided(v, d, u','), d, u','), v);
        }
}

// A shown window with the edit and a second focus target.
class DivisorSpinEditWidget : public testing::Test
{
protected:
    // The window is shown and activated before each test so that the focus tests get real focus-in
    // and focus-out changes; the setup fails if the window never becomes active.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        edit = new TDivisorSpinEdit(window.get());
        // other is only a place to move focus to, so that the edit sees a focus loss.
        other = new QLineEdit(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void focusEdit()
    {
        edit->setFocus();
        // An ASSERT inside a void helper returns from the helper only, so the calling test goes on
        // after a failed focus check.
        ASSERT_TRUE(edit->hasFocus());
    }

    void typeInto(const QString &text)
    {
        focusEdit();
        // The inner QLineEdit is cleared directly so that keyClicks starts from empty text rather
        // than appending to the current value.
        edit->findChild<QLineEdit *>()->clear();
        QTest::keyClicks(edit, text);
    }

    std::unique_ptr<QWidget> window;
    TDivisorSpinEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

// A fresh edit has divisor 1, the full unsigned 32-bit range and ',' as separator, and it shows
// "0".
TEST_F(DivisorSpinEditWidget, DefaultsShowZeroOverTheWholeRange)
{
    EXPECT_EQ(edit->Text(), QStringLiteral("0"));
    EXPECT_EQ(edit->Divisor(), 1u);
    EXPECT_EQ(edit->MinValue(), 0u);
    EXPECT_EQ(edit->MaxValue(), 4294967295u);
    EXPECT_EQ(edit->Separator(), QChar(u','));
}

TEST_F(DivisorSpinEditWidget, ShowsAndReadsFixedDecimals)
{
    // With divisor 10, the value 15 shows as 1,5. Typed "2,27" stays as typed while focus remains,
    // but Value() already reads 23, which is 22.7 rounded.
    edit->SetDivisor(10);
    edit->SetValue(15);
    EXPECT_EQ(edit->Text(), QStringLiteral("1,5"));
    typeInto(QStringLiteral("2,27"));
    EXPECT_EQ(edit->Text(), QStringLiteral("2,27"));
    EXPECT_EQ(edit->Value(), 23u);
}

TEST_F(DivisorSpinEditWidget, DivisorChangeKeepsTheValueAndZeroIsIgnored)
{
    edit->SetValue(15);
    edit->SetDivisor(10);
    EXPECT_EQ(edit->Text(), QStringLiteral("1,5"));
    // The test expects divisor 0 to be ignored, with the old 10 kept. Changing the separator
    // afterwards re-renders "1.5" without touching the stored 15.
    edit->SetDivisor(0);
    EXPECT_EQ(edit->Divisor(), 10u);
    edit->SetSeparator(u'.');
    EXPECT_EQ(edit->Text(), QStringLiteral("1.5"));
    EXPECT_EQ(edit->Value(), 15u);
}

TEST_F(DivisorSpinEditWidget, UnparsableTextReadsAsMinValueAndIsReplaced)
{
    edit->SetMinValue(7);
    // setText on the inner line edit bypasses key filtering, so text with two separators can
    // arrive. Reading Value() then yields MinValue 7 and rewrites the text to "7".
    edit->findChild<QLineEdit *>()->setText(QStringLiteral("1,2,3"));
    EXPECT_EQ(edit->Value(), 7u);
    EXPECT_EQ(edit->Text(), QStringLiteral("7"));
}

TEST_F(DivisorSpinEditWidget, FocusChangesBringTheValueIntoRange)
{
    struct Case {
        const char *typed;
        const char *afterFocusLoss;
    };
    // On focus loss, 500 is above max 127 and becomes 127. Both 0 and -5 rise to min 1, because
    // negatives parse as 0.
    const Case cases[] = {
        {"500", "127"},
        {"0", "1"},
        {"-5", "1"},
        {"abc", "1"},  // pasted rubbish reads as MinValue
        {"64", "64"},
        {"127", "127"},
    };
    edit->SetMinValue(1);
    edit->SetMaxValue(127);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        focusEdit();
        // setText is used again so that out-of-range and unparsable texts reach the edit without
        // key filtering.
        edit->findChild<QLineEdit *>()->setText(QString::fromUtf8(c.typed));
        other->setFocus();
        ASSERT_TRUE(other->hasFocus());
        EXPECT_EQ(edit->Text(), QString::fromUtf8(c.afterFocusLoss));
    }
}

TEST_F(DivisorSpinEditWidget, FocusEnterBringsTheValueIntoRange)
{
    other->setFocus();
    // Focus is elsewhere while the text is set, so "80" stays above MaxValue 50 until the edit
    // gains focus and clamps it.
    edit->SetMaxValue(50);
    edit->findChild<QLineEdit *>()->setText(QStringLiteral("80"));
    EXPECT_EQ(edit->Text(), QStringLiteral("80"));
    focusEdit();
    EXPECT_EQ(edit->Text(), QStringLiteral("50"));
}

TEST_F(DivisorSpinEditWidget, SetTextAppliesTheRange)
{
    edit->SetMinValue(10);
    edit->SetMaxValue(20);
    // SetText clamps at once, with no focus change needed.
    edit->SetText(QStringLiteral("500"));
    EXPECT_EQ(edit->Text(), QStringLiteral("20"));
    edit->SetText(QStringLiteral("15"));
    EXPECT_EQ(edit->Text(), QStringLiteral("15"));
}

TEST_F(DivisorSpinEditWidget, PasteAppliesTheRange)
{
    edit->SetMaxValue(100);
    // Ctrl+V over the whole selection replaces the text with the clipboard's 999, which is then
    // clamped to MaxValue 100.
    QApplication::clipboard()->setText(QStringLiteral("999"));
    focusEdit();
    edit->findChild<QLineEdit *>()->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("100"));
}

TEST_F(DivisorSpinEditWidget, RefusedKeysBeepAndLeaveTheText)
{
    struct Case {
        Qt::Key key;
        const char *text;
    };
    // Letters, space, '*', 'e' (no exponents), a non-ASCII letter, a separator other than the
    // current ',' and Return are all refused.
    const Case refused[] = {
        {Qt::Key_A, "a"},
        {Qt::Key_Space, " "},
        {Qt::Key_Asterisk, "*"},
        {Qt::Key_E, "e"},
        {Qt::Key_unknown, "ж"},
        {Qt::Key_Semicolon, ";"},
        {Qt::Key_Return, "\r"},
    };
    // Each refused key must emit KeyRefused exactly once and leave "12" untouched; the spy is
    // cleared before every key.
    QSignalSpy spy(edit, &TDivisorSpinEdit::KeyRefused);
    typeInto(QStringLiteral("12"));
    for (const auto &c : refused) {
        SCOPED_TRACE(c.text);
        spy.clear();
        // sendKeyEvent carries both the key code and its text, which lets a character with no Qt
        // key code (Key_unknown) be sent.
        QTest::sendKeyEvent(QTest::KeyAction::Click, edit, c.key, QString::fromUtf8(c.text), Qt::NoModifier);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    }
}

TEST_F(DivisorSpinEditWidget, AcceptedKeysReachTheText)
{
    // Digits, both signs, the separator and '.' (a decimal point, as in the parse table) are let
    // through, as is Backspace. None of them may emit KeyRefused.
    const char *accepted[] = {"7", "+", "-", ",", "."};
    QSignalSpy spy(edit, &TDivisorSpinEdit::KeyRefused);
    for (const char *k : accepted) {
        SCOPED_TRACE(k);
        typeInto(QStringLiteral("1"));
        QTest::keyClicks(edit, QString::fromUtf8(k));
        EXPECT_EQ(edit->Text(), QStringLiteral("1") + QString::fromUtf8(k));
    }
    typeInto(QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), QStringLiteral("1"));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(DivisorSpinEditWidget, CustomSeparatorIsTyped)
{
    // With ';' as separator, ';' is accepted although it is refused under the default ','. "1;25"
    // over divisor 100 reads as 125.
    edit->SetSeparator(u';');
    edit->SetDivisor(100);
    QSignalSpy spy(edit, &TDivisorSpinEdit::KeyRefused);
    typeInto(QStringLiteral("1;25"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(edit->Value(), 125u);
}

TEST_F(DivisorSpinEditWidget, ArrowAndPageKeysStepWithinTheRange)
{
    struct Case {
        quint32 divisor, min, max, start;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 expected;
    };
    // Up and Down step by one stored unit whatever the divisor, and Shift gives the same step.
    // PageUp and PageDown step by the divisor, one whole displayed unit: 15 + 10 = 25 with divisor
    // 10. Steps stop at the bounds, e.g. 4294967000 + 1000 stops at 4294967295 and Down from 0
    // stays 0.
    const Case cases[] = {
        {1, 0, 100, 5, Qt::Key_Up, Qt::NoModifier, 6},
        {1, 0, 100, 5, Qt::Key_Down, Qt::NoModifier, 4},
        {1, 0, 100, 5, Qt::Key_Up, Qt::ShiftModifier, 6},
        {1, 0, 100, 5, Qt::Key_Down, Qt::ShiftModifier, 4},
        {1, 0, 100, 100, Qt::Key_Up, Qt::ShiftModifier, 100},
        {1, 3, 100, 3, Qt::Key_Down, Qt::NoModifier, 3},
        {10, 0, 1000, 15, Qt::Key_Up, Qt::NoModifier, 16},
        {10, 0, 1000, 15, Qt::Key_PageUp, Qt::NoModifier, 25},
        {10, 0, 1000, 15, Qt::Key_PageDown, Qt::NoModifier, 5},
        {10, 0, 1000, 5, Qt::Key_PageDown, Qt::NoModifier, 0},
        {10, 0, 1000, 995, Qt::Key_PageUp, Qt::NoModifier, 1000},
        {1000, 0, 4294967295u, 4294967000u, Qt::Key_PageUp, Qt::NoModifier, 4294967295u},
        {1, 0, 4294967295u, 0, Qt::Key_Down, Qt::NoModifier, 0},
    };
    focusEdit();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " key " << c.key);
        // The range is widened to the full span first, because a minimum above the current
        // maximum, or a maximum below the current minimum, is ignored (see RangeRules). Otherwise
        // a case could inherit the previous case's narrower range.
        edit->SetMinValue(0);
        edit->SetMaxValue(4294967295u);
        edit->SetDivisor(c.divisor);
        edit->SetMinValue(c.min);
        edit->SetMaxValue(c.max);
        edit->SetValue(c.start);
        QTest::keyClick(edit, c.key, c.modifiers);
        EXPECT_EQ(edit->Value(), c.expected);
    }
}

TEST_F(DivisorSpinEditWidget, WheelStepsOnePerNotch)
{
    struct Case {
        int angle;
        quint32 expected;
    };
    // One notch is 120: 120 adds 1, 360 adds 3 and -240 subtracts 2. Half a notch (60) does
    // nothing, and ten notches from 50 stop at MaxValue 55.
    const Case cases[] = {{120, 51}, {-120, 49}, {360, 53}, {-240, 48}, {60, 50}, {1200, 55}};
    edit->SetMaxValue(55);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        edit->SetValue(50);
        const QPointF at(edit->rect().center());
        // The event carries an angle delta of (0, angle) and no pixel delta, and it is sent
        // straight to the edit.
        QWheelEvent wheel(at, edit->mapToGlobal(at), QPoint(), QPoint(0, c.angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit, &wheel);
        EXPECT_EQ(edit->Value(), c.expected);
    }
}

TEST_F(DivisorSpinEditWidget, RangeRules)
{
    edit->SetValue(80);
    edit->SetMaxValue(60);          // narrowing moves the value to the bound
    EXPECT_EQ(edit->Value(), 60u);
    edit->SetMinValue(70);          // above MaxValue: ignored
    EXPECT_EQ(edit->MinValue(), 0u);
    edit->SetMinValue(20);
    edit->SetMaxValue(10);          // below MinValue: ignored
    EXPECT_EQ(edit->MaxValue(), 60u);
    // Raising MinValue above the current value 5 moves the value up to 30.
    edit->SetValue(5);
    edit->SetMinValue(30);
    EXPECT_EQ(edit->Value(), 30u);
}

} // namespace
