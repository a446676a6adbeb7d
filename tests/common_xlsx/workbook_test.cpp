// The suite's workbook: what it writes as a reader we did not write sees it,
// and every refused cell failing the save with the target left as it was.

#include "openpyxl_reader.h"
#include "common/xlsx/workbook.h"

#include "common/core/error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include <xlsxwriter.h>

using sardon::xlsx::FailureWording;
using sardon::xlsx::Workbook;

namespace {

// Both Workbook constructions below take this wording. The tests find "SaveBook" again as the
// error message's part before the first ": ". The function builds the error's text by putting "не
// записан: " before the reason.
FailureWording wording()
{
    return {QStringLiteral("SaveBook"), [](const QString &reason) { return QStringLiteral("не записан: ") + reason; }};
}

// Writes an 8×8 red PNG into the temporary folder and returns its path. The save is checked with
// EXPECT_TRUE, so a failed write is reported but the test still goes on with the path.
QString writePicture(const QTemporaryDir &dir)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

// Both memory modes make the same calls and must read back the same, so the whole-book route and
// the row-by-row route are held to one result.
TEST(Workbook, CellsNumbersAndPictureReadBack)
{
    for (const Workbook::Memory memory : {Workbook::Memory::Whole, Workbook::Memory::RowByRow}) {
        QTemporaryDir dir;
        const QString picture = writePicture(dir);
        const QString target = dir.filePath(QStringLiteral("book.xlsx"));
        {
            // The workbook lives in its own block, so it is destroyed after save() and before
            // openpyxl opens the target.
            Workbook book(target, wording(), memory);
            lxw_worksheet *sheet = book.addSheet("Лист");
            // Rows and columns are zero-based here, while openpyxl counts from 1. Cell (0, 0)
            // comes back as row 1, column 1, and (0, 1) as row 1, column 2.
            book.text(sheet, 0, 0, QStringLiteral("Датчик"), nullptr);
            // A byte that starts no UTF-8 sequence is mended, not written raw.
            book.text(sheet, 0, 1, std::string_view("a\xff" "b"), nullptr);
            // Zero-based (1, 0) reads back as [2, 1, 2.5, …].
            book.number(sheet, 1, 0, 2.5, nullptr);
            // Anchored at zero-based (2, 1), which the images list shows as [3, 2].
            book.picture(sheet, 2, 1, picture);
            book.save();
        }
        const QJsonObject read = sardon::testing::readWorkbookWithOpenpyxl(target);
        // Each expected entry is a one-based row and column, the value, a null and the font name.
        // The 0xFF byte comes back as U+FFFD between "a" and "b".
        EXPECT_EQ(read.value(QStringLiteral("cells")).toArray(),
                  (QJsonArray{QJsonArray{1, 1, QStringLiteral("Датчик"), QJsonValue::Null, QStringLiteral("Calibri")},
                              QJsonArray{1, 2, QStringLiteral("a\uFFFDb"), QJsonValue::Null, QStringLiteral("Calibri")},
                              QJsonArray{2, 1, 2.5, QJsonValue::Null, QStringLiteral("Calibri")}}));
        EXPECT_EQ(read.value(QStringLiteral("images")).toArray(), (QJsonArray{QJsonArray{3, 2}}));
        // Nothing of the replacement's left beside the target.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("book.xlsx"), QStringLiteral("p.png")}));
    }
}

// A value the library refuses is not dropped quietly: the save fails with the
// caller's wording and the file that was there stays as it was.
TEST(Workbook, ARefusedValueFailsTheSaveAndKeepsTheOldFile)
{
    // Each case pairs a label with one write the library refuses. The third argument is the path
    // of a picture that does not exist, and only the picture case uses it.
    struct Case {
        const char *name;
        std::function<void(Workbook &, lxw_worksheet *, const QString &missing)> write;
    };
    // Indexes are zero-based. So 1048576 is one past the last of 1,048,576 rows, and 16384 is one
    // past the last of 16,384 columns. 40000 characters exceed the 32,767 an xlsx cell holds. Row
    // 2000000 goes straight to worksheet_set_row, and check() takes its error code.
    const Case cases[] = {
        {"row past the sheet's end",
         [](Workbook &b, lxw_worksheet *s, const QString &) { b.text(s, 1048576, 0, QStringLiteral("x"), nullptr); }},
        {"number past the last column",
         [](Workbook &b, lxw_worksheet *s, const QString &) { b.number(s, 0, 16384, 1.0, nullptr); }},
        {"text longer than a cell holds",
         [](Workbook &b, lxw_worksheet *s, const QString &) { b.text(s, 0, 0, QString(40000, u'я'), nullptr); }},
        {"picture that is not there",
         [](Workbook &b, lxw_worksheet *s, const QString &missing) { b.picture(s, 0, 0, missing); }},
        {"failed call checked by the caller",
         [](Workbook &b, lxw_worksheet *s, const QString &) { b.check(worksheet_set_row(s, 2000000, 20, nullptr)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("book.xlsx"));
        {
            // A known earlier file at the target lets the test show it is untouched after the
            // failed save.
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the previous export");
        }
        Workbook book(target, wording());
        lxw_worksheet *sheet = book.addSheet();
        // Good writes before and after the refused one do not make save() succeed. The failure
        // recorded in between still decides it.
        book.text(sheet, 0, 1, QStringLiteral("kept"), nullptr);
        c.write(book, sheet, dir.filePath(QStringLiteral("missing.png")));
        book.text(sheet, 5, 1, QStringLiteral("after"), nullptr);
        try {
            // save() must throw sardon::Error. Getting past it means the refused value was dropped
            // quietly.
            book.save();
            ADD_FAILURE() << "saved";
        } catch (const sardon::Error &e) {
            // The message starts with the wording's name. The text is the wording's prefix
            // followed by a reason that is not empty, as the size check below requires.
            EXPECT_EQ(e.message().section(QStringLiteral(": "), 0, 0), QStringLiteral("SaveBook"));
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("не записан: "))) << e.text().toStdString();
            EXPECT_GT(e.text().size(), QStringLiteral("не записан: ").size());
        }
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("the previous export"));
        // Only book.xlsx is left, so nothing written during the failed save remains beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("book.xlsx")});
    }
}

TEST(Workbook, ATargetThatCannotBeMadeThrowsAtOnce)
{
    QTemporaryDir dir;
    // The parent folder is missing, so the constructor throws here, before any sheet is added.
    EXPECT_THROW(Workbook(dir.filePath(QStringLiteral("no-such-folder/book.xlsx")), wording()), sardon::Error);
}
