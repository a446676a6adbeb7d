#include "devtune/ui/UProgress.h"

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
    const Case cases[] = {
        {"", QDialog::Accepted},
        {"Запрос подключенных приборов", QDialog::Accepted},
    };
    for (const auto &c : cases) {
        TProgressForm form;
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
    QTimer::singleShot(350, &form, [&] {
        cycled = bar->value();
        form.Progress(QStringLiteral("42"));
        shown = bar->value();
        form.Progress(QStringLiteral("не число"));   // ignored
        form.Finish({});
    });
    form.Wait(QStringLiteral("Ожидание"));
    EXPECT_GT(cycled, 0);
    EXPECT_EQ(shown, 42);
}
