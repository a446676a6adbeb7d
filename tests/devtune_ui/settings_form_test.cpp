/*
 * Drives the settings dialog through Execute with a timer that acts while the dialog's loop runs.
 * runOpen wraps this pattern and always rejects afterwards, while one test accepts instead to read
 * the edit back. The tests cover when the accept button is enabled, which page Execute opens on,
 * and how the search option depends on automatic connection.
 */
#include "devtune/ui/USettingsForm.h"
#include "common/widgets/UDivisorSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace sardon;
using namespace sardon::devtune;

namespace {

// Runs `inside` while the dialog is open, then closes it.
bool runOpen(TSettingsForm &form, TSettingsForm::Page page, const sardon::devtune::DevtuneSettings &s,
             const std::function<void()> &inside)
{
    // Queued at zero delay so it runs inside Execute's loop below; reject then ends that loop, so
    // Execute returns as it does for a rejected dialog.
    QTimer::singleShot(0, &form, [&] {
        inside();
        form.reject();
    });
    return form.Execute(page, s);
}

} // namespace

TEST(SettingsForm, AcceptEnabledOnlyWhileAFieldDiffers)
{
    TSettingsForm form;
    sardon::devtune::DevtuneSettings current;
    current.set(sardon::devtune::ConnectAtStart, true);

    struct Change
    {
        const char *what;
        std::function<void()> change;
        std::function<void()> back;
    };
    auto spins = form.findChildren<TDivisorSpinEdit *>();
    auto boxes = form.findChildren<QCheckBox *>();
    auto *combo = form.findChild<QComboBox *>();
    ASSERT_FALSE(spins.isEmpty());
    ASSERT_FALSE(boxes.isEmpty());
    ASSERT_NE(combo, nullptr);
    // A throwaway open reads what the first spin edit shows for `current`, so the spin change
    // below can step one past that value and back.
    const quint32 spinValue = [&] { quint32 v = 0; runOpen(form, TSettingsForm::ViewPage, current, [&] { v = spins[0]->Value(); }); return v; }();

    // Each change is undone by its back step; the reader's back step sets index 0, so the test
    // relies on `current` showing the combo's first entry.
    const Change changes[] = {
        {"check box", [&] { boxes.last()->toggle(); }, [&] { boxes.last()->toggle(); }},
        {"spin edit", [&] { spins[0]->SetValue(spinValue + 1); }, [&] { spins[0]->SetValue(spinValue); }},
        {"reader", [&] { combo->setCurrentIndex(2); }, [&] { combo->setCurrentIndex(0); }},
    };
    for (const auto &c : changes) {
        bool before = true, changed = false, after = true;
        // The form is reused and reopened with the same settings each round, so every round is
        // expected to start with nothing differing and the button disabled.
        runOpen(form, TSettingsForm::SourcePage, current, [&] {
            before = form.AcceptButton()->isEnabled();
            c.change();
            changed = form.AcceptButton()->isEnabled();
            c.back();
            after = form.AcceptButton()->isEnabled();
        });
        EXPECT_FALSE(before) << c.what;
        EXPECT_TRUE(changed) << c.what;
        EXPECT_FALSE(after) << c.what;
    }
}

TEST(SettingsForm, OpensOnTheAskedPageAndHandsBackTheEdit)
{
    TSettingsForm form;
    sardon::devtune::DevtuneSettings current;
    int page = -1;
    QTimer::singleShot(0, &form, [&] {
        page = form.Pages()->currentIndex();
        auto *connect = form.findChild<QCheckBox *>(QStringLiteral("ConnectAtStartCheckBox"));
        connect->setChecked(true);
        form.AcceptButton()->click();
    });
    // Execute returns true here because the accept button was clicked inside its loop.
    ASSERT_TRUE(form.Execute(TSettingsForm::PrintPage, current));
    EXPECT_EQ(page, int(TSettingsForm::PrintPage));
    EXPECT_TRUE(form.Edited().has(sardon::devtune::ConnectAtStart));
}

TEST(SettingsForm, SearchOptionFollowsAutomaticConnection)
{
    TSettingsForm form;
    sardon::devtune::DevtuneSettings current;
    current.set(sardon::devtune::ConnectAtStart, false);
    bool enabledOff = true, enabledOn = false;
    runOpen(form, TSettingsForm::SourcePage, current, [&] {
        auto *connect = form.findChild<QCheckBox *>(QStringLiteral("ConnectAtStartCheckBox"));
        auto *search = form.findChild<QCheckBox *>(QStringLiteral("SearchDevicesCheckBox"));
        enabledOff = search->isEnabled();
        connect->setChecked(true);
        enabledOn = search->isEnabled();
    });
    EXPECT_FALSE(enabledOff);
    EXPECT_TRUE(enabledOn);
}
