/*
 * Checks devtune's wait dialog and address dialog from inside their own modal loops. Each test
 * queues a timer on the dialog and then calls Wait or Execute, which blocks; the timer's lambda
 * then inspects or drives the open dialog before ending it. Finish ends a Wait only for a matching
 * or empty title, Escape or the button rejects it, and Progress moves its bar. The width checks
 * compare each dialog's width with the room its title needs.
 */
#include "devtune/ui/UProgress.h"
#include "common/widgets/UDivisorSpinEdit.h"
#include "devtune/ui/UChangeAddress.h"
#include "devtune/ui/dialog_width.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
using namespace sardon::devtune;

TEST(ProgressForm, FinishEndsOnlyItsOwnWait)
{
    struct Case
    {
        const char *finishTitle;
        int expected;
    };
    // An empty title and the waited command's own title both end the wait with Accepted; the
    // foreign title sent first must leave the dialog waiting.
    const Case cases[] = {
        {"", QDialog::Accepted},
        {"Запрос подключенных приборов", QDialog::Accepted},
    };
    for (const auto &c : cases) {
        TProgressForm form;
        // A zero-delay timer fires only once Wait below has entered its loop, so these calls act
        // on a dialog that is already waiting.
        QTimer::singleShot(0, &form, [&] {
            form.Finish(QStringLiteral("Другая команда"));   // belongs to another command: ignored
            EXPECT_TRUE(form.IsWaiting());
            form.Finish(QString::fromUtf8(c.finishTitle));
        });
        EXPECT_EQ(form.Wait(QStringLiteral("Запрос подключенных приборов")), c.expected) << c.finishTitle;
        EXPECT_FALSE(form.IsWaiting());
    }
}

TEST(ProgressForm, EscapeAndCancelButtonCancel)
{
    for (bool useEscape : {true, false}) {
        TProgressForm form;
        QTimer::singleShot(0, &form, [&] {
            if (useEscape)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                form.findChild<QPushButton *>()->click();
        });
        EXPECT_EQ(form.Wait(QStringLiteral("Запрос")), QDialog::Rejected);
    }
}

TEST(ProgressForm, MarqueeCyclesAndProgressShowsPercent)
{
    TProgressForm form;
    auto *bar = form.findChild<QProgressBar *>();
    int cycled = -1, shown = -1;
    // The 350 ms delay gives the marquee time to move the bar off 0 before Progress switches it to
    // a percentage.
    QTimer::singleShot(350, &form, [&] {
        cycled = bar->value();
        form.Progress(QStringLiteral("42"));
        shown = bar->value();
        form.Progress(QStringLiteral("не число"));   // ignored
        // An empty title ends any wait, so this closes the dialog.
        form.Finish({});
    });
    form.Wait(QStringLiteral("Ожидание"));
    EXPECT_GT(cycled, 0);
    EXPECT_EQ(shown, 42);
}

// The window manager cuts a title the dialog is too narrow for: the wait
// dialog widens for a long command name, and the address dialog is wide
// enough for its own caption.
TEST(DialogWidths, TitlesFitTheirDialogs)
{
    const QString longTitle = QStringLiteral("Чтение параметра конфигурации прибора (прогрессивное)");
    TProgressForm form;
    int waitWidth = 0;
    QTimer::singleShot(0, &form, [&] {
        waitWidth = form.width();
        form.Finish({});
    });
    form.Wait(longTitle);
    QFont bold = form.font();
    bold.setBold(true);
    // At the least the title in bold and the window's icon and close button.
    EXPECT_GE(waitWidth, QFontMetrics(bold).horizontalAdvance(longTitle) + 40);
    EXPECT_GE(waitWidth, titleBarWidth(&form, longTitle));
    QTimer::singleShot(0, &form, [&] {
        waitWidth = form.width();
        form.Finish({});
    });
    form.Wait(QStringLiteral("Сброс прибора"));
    EXPECT_EQ(waitWidth, 320) << "a short title keeps the usual size";

    TChangeAddressForm address;
    EXPECT_GE(address.width(), titleBarWidth(&address, address.windowTitle()));
    // The suite's spin edit, holding addresses 1..127.
    sardon::TDivisorSpinEdit *edit = address.AddressEdit();
    EXPECT_EQ(edit->MinValue(), 1u);
    EXPECT_EQ(edit->MaxValue(), 127u);
    QTimer::singleShot(0, &address, [&] {
        // The text is set but editing never finishes; the test expects accept to take the typed
        // 200 and clamp it to the maximum, 127.
        edit->findChild<QLineEdit *>()->setText(QStringLiteral("200"));   // typed, not yet left
        address.accept();
    });
    EXPECT_EQ(address.Execute(), 127) << "an address past the range is taken as its end";
}
