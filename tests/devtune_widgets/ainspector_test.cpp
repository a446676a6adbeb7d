/*
 * Drives a TAInspector through real keyboard, mouse and focus events in gtest. The fixture loads a
 * document of seven rows, one for each editor kind plus an unknown kind. The tests open editors on
 * rows, type into them, and check what reaches OnChangeValue, OnAfterChange and OnEditorError and
 * what the rows hold afterwards. An edit is accepted by Return, by leaving focus, by moving rows
 * or by opening another editor; Escape and CloseEditor drop it. Other tests cover painting, column
 * widths, scrolling and hot hints, each starting from an active host window so that focus changes
 * really happen.
 */
#include "devtune/widgets/UAInspector.h"

#include "common/widgets/UDivisorSpinEdit.h"
#include "devtune/widgets/UFileChoise.h"
#include "devtune/widgets/UScriptEditor.h"

#include "qt_printers.h"
#include "wait_for.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

using namespace sardon;

using namespace sardon::devtune;
using sardon::testing::waitFor;

namespace {

// The shared document is keyed "7" and has one parameter per kind in row order 0 to 6: constant,
// text, list, number, file, script and an unknown kind. The number row stores 2.5 with "делитель"
// 10. The script row has no "каталог", so its folder falls back to DefaultDir.
const char *const kAllKinds =
    "<Параметры ключ=\"7\" >"
    "<Параметр название=\"Адрес\" тип=\"константа\" значение=\"12\" />"
    "<Параметр название=\"Имя\" тип=\"текст\" значение=\"Склад\" максимум=\"16\" />"
    "<Параметр название=\"Режим\" тип=\"список\" значение=\"Нет\"><*>Да</*><*>Нет</*></Параметр>"
    "<Параметр название=\"Порог\" тип=\"число\" значение=\"2.5\" минимум=\"5\" максимум=\"300\" делитель=\"10\"/>"
    "<Параметр название=\"Журнал\" тип=\"файл\" значение=\"a.txt\" расширение=\"txt\" фильтр=\"Тексты|*.txt\" каталог=\"/tmp\" />"
    "<Параметр название=\"Сценарий\" тип=\"скрипт\" значение=\"go\" расширение=\"scr\" подсказка=\"Скрипты\" слова=\"go,stop\" />"
    "<Параметр название=\"Странный\" тип=\"нечто\" значение=\"?\" />"
    "</Параметры>";

// One OnChangeValue call as recorded by the fixture: document key, parameter name, proposed value.
struct Change
{
    QString key, name, value;
};

// An inspector in an active window, with a second control to move focus to.
class AInspectorFixture : public ::testing::Test
{
protected:
    // Puts the inspector, with the stretch, above a line edit so that tests can move focus out of
    // an open editor. Callbacks are set before LoadXML, and SetUp fails unless the window becomes
    // active, since acceptance on focus-out needs a real active window.
    void SetUp() override
    {
        host.resize(400, 300);
        auto *layout = new QVBoxLayout(&host);
        inspector = new TAInspector(&host);
        elsewhere = new QLineEdit(&host);
        layout->addWidget(inspector, 1);
        layout->addWidget(elsewhere);
        // Records each proposed change and answers canExit from allowExit; false keeps the old
        // value and skips OnAfterChange, as CanExitFalseKeepsTheOldValue checks.
        inspector->OnChangeValue = [this](const QString &k, const QString &n, const QString &v, bool &canExit) {
            changes.push_back({k, n, v});
            canExit = allowExit;
        };
        inspector->OnAfterChange = [this] { ++afterChanges; };
        inspector->OnEditorError = [this](const QString &m) { errors << m; };
        inspector->LoadXML(std::string_view(kAllKinds));
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // A row whose editor is of another kind yields null from qobject_cast, which the callers'
    // ASSERT_NE turns into a failure.
    template <typename T>
    T *OpenAs(int row)
    {
        inspector->OpenEditor(row);
        return qobject_cast<T *>(inspector->Editor());
    }

    // After OpenEditor the focus rests in the editor, so keys go to the focus widget; a missing
    // focus widget is reported instead of dereferenced.
    void Press(Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget();
        EXPECT_NE(target, nullptr);
        if (target)
            QTest::keyClick(target, key);
    }

    QWidget host;
    TAInspector *inspector = nullptr;
    QLineEdit *elsewhere = nullptr;
    std::vector<Change> changes;
    int afterChanges = 0;
    // Answer handed back through canExit; tests set it to false before editing to refuse a value.
    bool allowExit = true;
    QStringList errors;
};

} // namespace

// Indexes outside 0..RowCount()-1 give an empty name and clear the selection. Column widths start
// at 120, 120 and 0, and an unknown column index is ignored.
TEST_F(AInspectorFixture, LoadsRowsAndNames)
{
    EXPECT_EQ(inspector->RowCount(), 7);
    EXPECT_EQ(inspector->Key(), "7");
    EXPECT_EQ(inspector->SelectedRow(), -1);
    EXPECT_EQ(inspector->RowName(1), "Имя");
    EXPECT_EQ(inspector->RowName(7), "");
    EXPECT_EQ(inspector->ColumnWidth(0), 120);
    EXPECT_EQ(inspector->ColumnWidth(1), 120);
    EXPECT_EQ(inspector->ColumnWidth(2), 0);
    inspector->SetColumnWidth(5, 99); // ignored
    EXPECT_EQ(inspector->ColumnWidth(0), 120);

    inspector->SetSelectedRow(3);
    EXPECT_EQ(inspector->SelectedRow(), 3);
    EXPECT_EQ(inspector->Editor(), nullptr);
    inspector->SetSelectedRow(7);
    EXPECT_EQ(inspector->SelectedRow(), -1);

    inspector->SetSelectedRow(2);
    // A truncated document loads as zero rows instead of failing, and it drops the selection made
    // just before.
    inspector->LoadXML(std::string_view("<Параметры><Параметр"));
    EXPECT_EQ(inspector->RowCount(), 0);
    EXPECT_EQ(inspector->SelectedRow(), -1);
}

// A constant gets a QLabel in the constant and background colours. Text gets a QLineEdit whose
// maxLength comes from "максимум". A list gets a non-editable QComboBox, and a number a
// TDivisorSpinEdit. File and script rows get TFileChoise and TScriptEditor, filled from their
// attributes.
TEST_F(AInspectorFixture, EachKindOpensItsControl)
{
    auto *label = OpenAs<QLabel>(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "12");
    EXPECT_EQ(label->palette().color(label->foregroundRole()), inspector->ConstColor());
    EXPECT_EQ(label->palette().color(label->backgroundRole()), inspector->BkgColor());

    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Склад");
    EXPECT_EQ(edit->maxLength(), 16);
    EXPECT_EQ(inspector->SelectedRow(), 1);

    auto *box = OpenAs<QComboBox>(2);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "Нет");

    auto *spin = OpenAs<TDivisorSpinEdit>(3);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->Divisor(), 10u);
    EXPECT_EQ(spin->MinValue(), 5u);
    EXPECT_EQ(spin->MaxValue(), 300u);
    // The stored 2.5 times divisor 10 gives the spin box's integer 25.
    EXPECT_EQ(spin->Value(), 25u);

    auto *file = OpenAs<TFileChoise>(4);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Text(), "a.txt");
    EXPECT_EQ(file->InitialDir, "/tmp");
    EXPECT_EQ(file->DefaultExt, "txt");
    EXPECT_EQ(file->Filter, "Тексты|*.txt");

    auto *script = OpenAs<TScriptEditor>(5);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->Text(), "go");
    // The script filter joins "подсказка" with the extension: "Скрипты" plus "|*.scr".
    EXPECT_EQ(script->Filter, "Скрипты|*.scr");
    EXPECT_EQ(script->Caption, "Сценарий");
    EXPECT_EQ(script->Words, "go,stop");
    EXPECT_EQ(script->InitialDir, inspector->DefaultDir); // no "каталог": the program's folder

    inspector->OpenEditor(6); // unknown kind: no editor
    EXPECT_EQ(inspector->Editor(), nullptr);
    EXPECT_EQ(inspector->SelectedRow(), 6);
    EXPECT_TRUE(changes.empty()); // nothing was edited on the way
}

// Clicking the name cell of row 1 selects it, so a pixel just inside its corner must be the
// palette highlight. The grab is of the viewport, so CellRect coordinates map straight onto image
// pixels.
TEST_F(AInspectorFixture, PaintsRowsHeaderAndBackground)
{
    inspector->SetBkgColor(QColor(0xf0, 0xf8, 0xe0));
    inspector->SetConstColor(QColor(0xc0, 0x00, 0x00));
    QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {}, inspector->CellRect(1, 0).center());
    const QImage image = inspector->viewport()->grab().toImage();
    const QRect name = inspector->CellRect(1, 0);
    EXPECT_EQ(image.pixelColor(name.left() + 1, name.top() + 1), inspector->palette().color(QPalette::Highlight));
    // Below the rows and right of the columns: the background colour.
    EXPECT_EQ(image.pixelColor(5, image.height() - 2), inspector->BkgColor());
    const QRect value = inspector->CellRect(0, 1);
    EXPECT_EQ(image.pixelColor(value.right() + 3, value.center().y()), inspector->BkgColor());
    // A constant's value is written in the constant colour.
    bool constInk = false;
    // Glyph positions depend on the font, so the whole value cell of the constant row is searched
    // for any pixel in ConstColor.
    for (int x = value.left(); x <= value.right() && !constInk; ++x)
        for (int y = value.top(); y <= value.bottom() && !constInk; ++y)
            constInk = image.pixelColor(x, y) == inspector->ConstColor();
    EXPECT_TRUE(constInk);
}

// A long value opens fully selected with the cursor at 0, so the narrow cell shows the start of
// the text.
TEST_F(AInspectorFixture, LongValueEditorShowsItsStart)
{
    inspector->LoadXML(std::string_view(
        "<Параметры><Параметр название=\"Т\" тип=\"текст\" значение=\"начало и очень-очень-очень-очень длинный "
        "хвост значения\" /></Параметры>"));
    auto *edit = OpenAs<QLineEdit>(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(edit->cursorPosition(), 0);
}

// The editor covers the value cell exactly: same top-left, all of column 1's width, one
// kRowHeight, and it takes focus.
TEST_F(AInspectorFixture, EditorSitsOverTheValueCell)
{
    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    const QRect cell = inspector->CellRect(1, 1);
    EXPECT_EQ(edit->geometry().topLeft(), cell.topLeft());
    EXPECT_EQ(edit->width(), inspector->ColumnWidth(1));
    EXPECT_EQ(edit->height(), TAInspector::kRowHeight);
    EXPECT_TRUE(edit->hasFocus());
}

// Return reports key "7", row name and text, stores the value, calls OnAfterChange once and gives
// focus back to the inspector. The editor must outlive its own key handler: the QPointer stays set
// until deferred deletes are processed.
TEST_F(AInspectorFixture, EnterAcceptsAndEditorGoesLater)
{
    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    QPointer<QLineEdit> guard(edit);
    edit->setText("Цех 2");
    Press(Qt::Key_Return);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].key, "7");
    EXPECT_EQ(changes[0].name, "Имя");
    EXPECT_EQ(changes[0].value, "Цех 2");
    EXPECT_EQ(inspector->RowValue(1), "Цех 2");
    EXPECT_EQ(afterChanges, 1);
    EXPECT_EQ(inspector->Editor(), nullptr);
    EXPECT_TRUE(inspector->hasFocus());
    EXPECT_TRUE(guard) << "destroyed inside its own key handler";
    // Only flushing posted DeferredDelete events destroys the editor, so its removal went through
    // deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// After Escape no change is reported, the row keeps "Склад" and focus returns to the inspector.
TEST_F(AInspectorFixture, EscapeCancels)
{
    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    edit->setText("другое");
    Press(Qt::Key_Escape);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(inspector->RowValue(1), "Склад");
    EXPECT_EQ(inspector->Editor(), nullptr);
    EXPECT_TRUE(inspector->hasFocus());
    // Leaving afterwards accepts nothing.
    elsewhere->setFocus();
    EXPECT_TRUE(changes.empty());
}

// CloseEditor discards the typed text like Escape, and a later focus change on the host reports
// nothing.
TEST_F(AInspectorFixture, CloseEditorDropsTheText)
{
    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    edit->setText("другое");
    inspector->CloseEditor();
    EXPECT_EQ(inspector->Editor(), nullptr);
    elsewhere->setFocus();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(inspector->RowValue(1), "Склад");
}

// Losing focus to another widget accepts the edit just as Return does.
TEST_F(AInspectorFixture, LeavingTheEditorAccepts)
{
    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    edit->setText("Цех 3");
    elsewhere->setFocus();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(inspector->RowValue(1), "Цех 3");
}

// Return on an untouched editor finds the text equal to the stored value and calls neither
// OnChangeValue nor OnAfterChange.
TEST_F(AInspectorFixture, UnchangedTextReportsNothing)
{
    ASSERT_NE(OpenAs<QLineEdit>(1), nullptr);
    Press(Qt::Key_Return);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(afterChanges, 0);
}

// With canExit answered false the handler still runs once, but the row keeps "Склад" and
// OnAfterChange is not called.
TEST_F(AInspectorFixture, CanExitFalseKeepsTheOldValue)
{
    allowExit = false;
    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    edit->setText("отказ");
    Press(Qt::Key_Return);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(inspector->RowValue(1), "Склад");
    EXPECT_EQ(afterChanges, 0);
}

// Loading a new document leaves the open editor bound to the old one. On leaving, the report
// carries the old key "7" and name "Имя", the new rows keep "x" and "y", and OnAfterChange is not
// called.
TEST_F(AInspectorFixture, DocumentLoadedWhileEditingGetsNoValue)
{
    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    edit->setText("старое");
    inspector->LoadXML(std::string_view(
        "<Параметры ключ=\"8\" ><Параметр название=\"А\" тип=\"текст\" значение=\"x\" />"
        "<Параметр название=\"Б\" тип=\"текст\" значение=\"y\" /></Параметры>"));
    EXPECT_EQ(inspector->Editor(), edit); // still open, for the old document
    elsewhere->setFocus();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].key, "7");
    EXPECT_EQ(changes[0].name, "Имя");
    EXPECT_EQ(changes[0].value, "старое");
    EXPECT_EQ(inspector->RowValue(0), "x");
    EXPECT_EQ(inspector->RowValue(1), "y");
    EXPECT_EQ(afterChanges, 0);
}

// The stored "нет" differs from the choice "Нет" only in case, so the box opens with index -1.
// Return without a choice reports nothing and keeps "нет"; choosing index 0 then reports "Да".
TEST_F(AInspectorFixture, ListValueNotAmongChoices)
{
    inspector->LoadXML(std::string_view(
        "<Параметры><Параметр название=\"Режим\" тип=\"список\" значение=\"нет\"><*>Да</*><*>Нет</*></Параметр>"
        "</Параметры>"));
    auto *box = OpenAs<QComboBox>(0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), -1); // matched by exact text only
    Press(Qt::Key_Return);
    EXPECT_TRUE(changes.empty()) << "leaving without a choice must not empty the value";
    EXPECT_EQ(inspector->RowValue(0), "нет");

    box = OpenAs<QComboBox>(0);
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(0);
    Press(Qt::Key_Return);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].value, "Да");
}

// Each case loads a one-row number, selects all with Ctrl+A, types and presses Return. With no
// bounds the range is 0..65535 at divisor 1, so "70000" is held to 65535. With min 5, max 300 and
// divisor 10 the range is 0.5..30.0: "12.5" stays, and "0.1" rises to 5/10 = 0.5.
TEST_F(AInspectorFixture, NumberRangesAndTypedValues)
{
    struct Case { const char *attrs; quint32 divisor, minimum, maximum; const char *typed, *stored; };
    const char *const scaled = "минимум=\"5\" максимум=\"300\" делитель=\"10\"";
    const Case cases[] = {
        {"", 1, 0, 65535, "0", "0"}, // no bounds: a raw 16-bit word
        {"", 1, 0, 65535, "65535", "65535"},
        {"", 1, 0, 65535, "70000", "65535"},
        {scaled, 10, 5, 300, "12.5", "12.5"}, // the decimal text of the model, point and all
        {scaled, 10, 5, 300, "0.1", "0.5"},
    };
    for (const Case &c : cases) {
        inspector->LoadXML("<Параметры><Параметр название=\"Слово\" тип=\"число\" значение=\"10\" " +
                           QString::fromUtf8(c.attrs) + "/></Параметры>");
        auto *spin = OpenAs<TDivisorSpinEdit>(0);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->Divisor(), c.divisor);
        EXPECT_EQ(spin->MinValue(), c.minimum);
        EXPECT_EQ(spin->MaxValue(), c.maximum);
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, c.typed);
        Press(Qt::Key_Return);
        EXPECT_EQ(inspector->RowValue(0), c.stored) << c.typed;
    }
}

// A range of the type's own bounds, negative ones included, and the value
// reported as the parameter takes it, never as typed.
TEST_F(AInspectorFixture, NumbersHoldTheirTypesBoundsAndAreReportedNormalised)
{
    // A null reported value only asks that the report be an integer within -40..85, whatever was
    // typed.
    struct Case { const char *what; const char *attrs; const char *typed, *reported; };
    // With divisor 10 the box holds tenths, so typed -2.25 is reported as -2.2. With no divisor a
    // byte range takes whole numbers, so 12.7 becomes 13.
    const Case cases[] = {
        // Out of bounds the box takes no further digit: what is reported
        // stays inside them.
        {"below -40", "минимум=\"-40\" максимум=\"85\"", "-50", nullptr},
        {"negative inside", "минимум=\"-40\" максимум=\"85\"", "-12", "-12"},
        {"above 85", "минимум=\"-40\" максимум=\"85\"", "99", nullptr},
        {"tenths below zero", "минимум=\"-400\" максимум=\"850\" делитель=\"10\"", "-2.25", "-2.2"},
        {"a fraction for a byte", "минимум=\"0\" максимум=\"255\"", "12.7", "13"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that changes[0] is this case's report.
        changes.clear();
        inspector->LoadXML("<Параметры><Параметр название=\"Т\" тип=\"число\" значение=\"20\" " +
                           QString::fromUtf8(c.attrs) + "/></Параметры>");
        inspector->OpenEditor(0);
        QWidget *editor = inspector->Editor();
        ASSERT_NE(editor, nullptr);
        // Only when the number editor is a QDoubleSpinBox are its minimum and down arrow checked
        // to reach below zero.
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
            EXPECT_LT(spin->minimum(), 0);
            // The arrows go below zero.
            spin->setValue(0);
            spin->stepDown();
            EXPECT_LT(spin->value(), 0);
        }
        // Ctrl+A and the typed text go to the focus widget, the same target Press uses for Return.
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, c.typed);
        Press(Qt::Key_Return);
        ASSERT_EQ(changes.size(), 1u);
        if (c.reported) {
            EXPECT_EQ(changes[0].value, c.reported);
        } else {
            bool number = false;
            const int value = changes[0].value.toInt(&number);
            EXPECT_TRUE(number && value >= -40 && value <= 85) << changes[0].value.toStdString();
        }
    }
}

// A non-numeric bound ("много") makes OpenEditor open nothing and send exactly one error through
// OnEditorError, naming the bad text.
TEST_F(AInspectorFixture, NumberWithBadBoundOpensNoEditor)
{
    inspector->LoadXML(std::string_view(
        "<Параметры><Параметр название=\"Слово\" тип=\"число\" значение=\"1\" максимум=\"много\" /></Параметры>"));
    inspector->OpenEditor(0);
    EXPECT_EQ(inspector->Editor(), nullptr);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("много"));
}

// Down accepts the open edit and opens the next row's editor. On a list the key must move rows,
// not step the combo box. Up at row 0 stays on row 0, and passing through unchanged editors adds
// no report, so the count stays at one.
TEST_F(AInspectorFixture, UpAndDownMoveToTheNeighbourEditor)
{
    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    edit->setText("Цех");
    Press(Qt::Key_Down);
    ASSERT_EQ(changes.size(), 1u); // the edit was accepted on the way
    EXPECT_EQ(inspector->RowValue(1), "Цех");
    EXPECT_EQ(inspector->SelectedRow(), 2);
    auto *box = qobject_cast<QComboBox *>(inspector->Editor());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Нет") << "Down must move rows, not change the list's choice";
    EXPECT_TRUE(box->hasFocus());

    Press(Qt::Key_Up);
    EXPECT_EQ(inspector->SelectedRow(), 1);
    EXPECT_NE(qobject_cast<QLineEdit *>(inspector->Editor()), nullptr);
    Press(Qt::Key_Up);
    Press(Qt::Key_Up); // the first row stays the first
    EXPECT_EQ(inspector->SelectedRow(), 0);
    EXPECT_NE(qobject_cast<QLabel *>(inspector->Editor()), nullptr);
    EXPECT_EQ(changes.size(), 1u);
}

// The handler runs a modal dialog whose timer moves focus into the dialog and then to elsewhere
// before accepting. Those focus changes must not accept the edit a second time, and the editor
// must survive the dialog. The value is then stored once, OnAfterChange runs once, and the editor
// goes only when deferred deletes are flushed.
TEST_F(AInspectorFixture, ModalDialogInTheHandlerAcceptsOnce)
{
    int calls = 0;
    QPointer<QLineEdit> guard;
    bool editorAliveAfterDialog = false;
    inspector->OnChangeValue = [&](const QString &, const QString &, const QString &, bool &) {
        ++calls;
        // The configurator's wait dialog: focus moves into it and back.
        QDialog wait(&host);
        auto *field = new QLineEdit(&wait);
        QTimer::singleShot(0, &wait, [&] {
            field->setFocus();
            elsewhere->setFocus();
            wait.accept();
        });
        wait.exec();
        editorAliveAfterDialog = !guard.isNull();
    };
    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    guard = edit;
    edit->setText("Цех 4");
    // Pressed from inside a running event loop, as in the program, so that the
    // dialog's loop is a nested one.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        Press(Qt::Key_Return);
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(editorAliveAfterDialog) << "the editor went inside the handler's dialog";
    EXPECT_EQ(inspector->RowValue(1), "Цех 4");
    EXPECT_EQ(afterChanges, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // A focus change after the editor is gone adds no further call.
    elsewhere->setFocus();
    EXPECT_EQ(calls, 1);
}

// OpenEditorWithText opens the row's editor with the given text replacing the selected old value.
// On a row with no editor the text is dropped, so reopening row 1 shows the value accepted before.
TEST_F(AInspectorFixture, OpenEditorWithTextTypesIt)
{
    inspector->OpenEditorWithText(1, "00A1B2");
    auto *edit = qobject_cast<QLineEdit *>(inspector->Editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "00A1B2"); // typed over the selected old value
    Press(Qt::Key_Return);
    EXPECT_EQ(inspector->RowValue(1), "00A1B2");

    inspector->OpenEditorWithText(6, "lost"); // no editor: the text is not kept for later
    inspector->OpenEditor(1);
    edit = qobject_cast<QLineEdit *>(inspector->Editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "00A1B2");
}

// Opening another row's editor first accepts the open one and reports its change.
TEST_F(AInspectorFixture, OpeningAnotherEditorAcceptsTheOpenOne)
{
    auto *edit = OpenAs<QLineEdit>(1);
    ASSERT_NE(edit, nullptr);
    edit->setText("Цех 5");
    inspector->OpenEditor(2);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(inspector->RowValue(1), "Цех 5");
    EXPECT_NE(qobject_cast<QComboBox *>(inspector->Editor()), nullptr);
}

// Forty text rows overflow the viewport. Each key's selection is checked, and the selection must
// stay within TopRow..TopRow+page-1. From no selection Down picks row 0; PageDown from 1 reaches
// 1+page; End and Home reach 39 and 0; Down at 39 and Up at 0 stay put.
TEST_F(AInspectorFixture, KeyboardNavigationAndScrolling)
{
    std::string doc = "<Параметры>";
    for (int i = 0; i < 40; ++i)
        doc += "<Параметр название=\"p" + std::to_string(i) + "\" тип=\"текст\" значение=\"v\" />";
    doc += "</Параметры>";
    inspector->LoadXML(std::string_view(doc));
    inspector->setFocus();
    const int page = inspector->VisibleRowCount();
    ASSERT_GT(page, 2);
    ASSERT_LT(page, 40);
    struct Step { Qt::Key key; int selected; };
    const Step steps[] = {{Qt::Key_Down, 0},     {Qt::Key_Down, 1},      {Qt::Key_PageDown, 1 + page},
                          {Qt::Key_End, 39},     {Qt::Key_Down, 39},     {Qt::Key_PageUp, 39 - page},
                          {Qt::Key_Home, 0},     {Qt::Key_Up, 0}};
    for (const Step &s : steps) {
        QTest::keyClick(inspector, s.key);
        EXPECT_EQ(inspector->SelectedRow(), s.selected) << s.key;
        EXPECT_GE(inspector->SelectedRow(), inspector->TopRow());
        EXPECT_LT(inspector->SelectedRow(), inspector->TopRow() + page);
    }
    // End leaves the last row at the bottom of a full page, so the first visible row is 40 - page.
    QTest::keyClick(inspector, Qt::Key_End);
    EXPECT_EQ(inspector->TopRow(), 40 - page);
    // A shorter document pulls the first visible row back.
    inspector->LoadXML(std::string_view(kAllKinds));
    EXPECT_EQ(inspector->TopRow(), 0);
    QTest::keyClick(inspector, Qt::Key_Return); // no selection: nothing opens
    EXPECT_EQ(inspector->Editor(), nullptr);
}

// A single click on a name cell selects without opening; a double click opens an editor only on
// the value column.
TEST_F(AInspectorFixture, MouseSelectsAndDoubleClickOpens)
{
    const QRect name = inspector->CellRect(2, 0);
    QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {}, name.center());
    EXPECT_EQ(inspector->SelectedRow(), 2);
    EXPECT_EQ(inspector->Editor(), nullptr);
    QTest::mouseDClick(inspector->viewport(), Qt::LeftButton, {}, name.center());
    EXPECT_EQ(inspector->Editor(), nullptr); // only the value column opens
    QTest::mouseDClick(inspector->viewport(), Qt::LeftButton, {}, inspector->CellRect(1, 1).center());
    EXPECT_NE(qobject_cast<QLineEdit *>(inspector->Editor()), nullptr);
}

// Column 0 is 120 wide, so x = 122 lies within grabbing distance of its border, and dragging to
// 160 sets the width to 160. A press at x = 60 is inside the column and changes nothing.
TEST_F(AInspectorFixture, DraggingTheHeaderBorderResizesAColumn)
{
    QWidget *vp = inspector->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(122, 10));
    QTest::mouseMove(vp, QPoint(160, 10));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(160, 10));
    EXPECT_EQ(inspector->ColumnWidth(0), 160);
    // Far from a border the header does nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseMove(vp, QPoint(20, 10));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(inspector->ColumnWidth(0), 160);
}

// With alignment off, both widths are reset to 120 for each host width. With it on, a resize
// splits the viewport width in two, the second column one pixel less; a usable width of 395 gives
// 197 and 197.
TEST_F(AInspectorFixture, AutoAligmentKeepsTheProportion)
{
    for (int width : {300, 333, 500}) {
        inspector->SetAutoAligment(false);
        inspector->SetColumnWidth(0, 120);
        inspector->SetColumnWidth(1, 120);
        inspector->SetAutoAligment(true);
        host.resize(width, 300);
        QApplication::processEvents();
        const int usable = inspector->viewport()->width();
        EXPECT_EQ(inspector->ColumnWidth(0), usable / 2) << width;
        EXPECT_EQ(inspector->ColumnWidth(1), usable - usable / 2 - 1) << width;
    }
    // Without rows the usable width is the control's less its border.
    inspector->LoadXML(std::string_view("<Параметры />"));
    // With alignment still on, setting a width is overridden by the split of the widget's width
    // less 4.
    inspector->SetColumnWidth(1, inspector->ColumnWidth(0));
    const int usable = inspector->width() - 4;
    EXPECT_EQ(inspector->ColumnWidth(0), usable / 2);
    EXPECT_EQ(inspector->ColumnWidth(1), usable - usable / 2 - 1);
}

// With hot hints on, hovering a value too long for its cell shows only its first line as a
// tooltip, and hovering the short value hides it again. waitFor polls for up to 2000 ms because
// the tooltip shows after a delay.
TEST_F(AInspectorFixture, HotHintShowsTheFirstLineOfALongValue)
{
    inspector->SetHotHint(true);
    inspector->LoadXML(std::string_view(
        "<Параметры><Параметр название=\"Короткий\" тип=\"текст\" значение=\"да\" />"
        "<Параметр название=\"Длинный\" тип=\"текст\" значение=\"очень длинное значение, которое не помещается в "
        "ячейку\nвторая строка\" /></Параметры>"));
    QWidget *vp = inspector->viewport();
    QTest::mouseMove(vp, inspector->CellRect(1, 1).center());
    EXPECT_TRUE(waitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), "очень длинное значение, которое не помещается в ячейку");
    QTest::mouseMove(vp, inspector->CellRect(0, 1).center());
    EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }, 2000));
}
