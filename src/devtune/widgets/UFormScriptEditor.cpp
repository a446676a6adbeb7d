/*
 * Runs the modal script window. Its toolbar actions accept, reject, or save and load the memo's
 * text through a file dialog, and the status bar shows the caret position and the outcome of each
 * file operation. Loading caps the size and decodes UTF-8, falling back to Windows-1251 when
 * decoding reports an error, then turns CRLF into LF. Saving writes UTF-8 through a whole-file
 * replace. AskFile serves both Save and Load and returns an empty string on cancel, which both
 * treat as nothing to do.
 */
#include "devtune/widgets/UFormScriptEditor.h"

#include "devtune/widgets/RichMemo.h"
#include "devtune/widgets/UFileChoise.h"
#include "common/core/text_codec.h"
#include "common/core/file_io.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>
#include <QStringDecoder>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>

namespace sardon::devtune {

TFormScriptEditor::TFormScriptEditor(QWidget *parent)
    : QDialog(parent), FToolBar(new QToolBar(this)), FMemo(new TRichMemo(this)), FStatusBar(new QStatusBar(this))
{
    resize(449, 370);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FOk = FToolBar->addAction(QStringLiteral("OK"), this, &QDialog::accept);
    FCancel = FToolBar->addAction(QStringLiteral("Cancel"), this, &QDialog::reject);
    FToolBar->addSeparator();
    FToolBar->addAction(QStringLiteral("Save"), this, &TFormScriptEditor::SaveButtonClick);
    FToolBar->addAction(QStringLiteral("Load"), this, &TFormScriptEditor::LoadButtonClick);

    // An empty word-set list, so nothing is highlighted until SetWords supplies words.
    FMemo->SetCollectionColorWords({});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FToolBar);
    layout->addWidget(FMemo, 1);
    layout->addWidget(FStatusBar);
    connect(FMemo, &QPlainTextEdit::cursorPositionChanged, this, &TFormScriptEditor::ShowCaret);
    // Called once here because cursorPositionChanged fires only when the caret moves; the +1s turn
    // zero-based block and column into "Строка 1, столбец 1".
    ShowCaret();
    FMemo->setFocus();
}

void TFormScriptEditor::SetWords(const QString &words)
{
    FMemo->SetCollectionColorWords(TCollectionColorWords::ScriptWindow(words));
}

void TFormScriptEditor::ShowCaret()
{
    const QTextCursor c = FMemo->textCursor();
    FStatusBar->showMessage(QStringLiteral("Строка %1, столбец %2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
}

bool TFormScriptEditor::SaveToFile(const QString &path)
{
    // A nonzero result is an error number, turned into text by strerror; zero means the file was
    // written.
    if (const int error = sardon::io::replaceFileContents(path, FMemo->toPlainText().toUtf8())) {
        FStatusBar->showMessage(QStringLiteral("Не удалось записать ") + path + QStringLiteral(": ")
                                + QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    FStatusBar->showMessage(QStringLiteral("Записан ") + path);
    return true;
}

bool TFormScriptEditor::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FStatusBar->showMessage(QStringLiteral("Не удалось открыть ") + path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // On every failure path the memo is left untouched, because setPlainText is the last step.
    if (file.size() > kMaxFileSize) {
        FStatusBar->showMessage(QStringLiteral("Файл слишком велик: ") + path);
        return false;
    }
    // Reads at most one byte past the limit, so a file that grew after the size check is still
    // caught by the second check rather than loaded whole.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {
        FStatusBar->showMessage(QStringLiteral("Файл слишком велик: ") + path);
        return false;
    }
    // Stateless, so hasError reflects this one buffer. Any invalid UTF-8 sequence sends the whole
    // file through the Windows-1251 conversion instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = sardon::text::fromCp1251ToQString(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // Only CRLF pairs are folded into LF; a lone CR stays in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FMemo->setPlainText(text);
    FStatusBar->showMessage(QStringLiteral("Прочитан ") + path);
    return true;
}

QString TFormScriptEditor::AskFile(bool save)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Load requires an existing file, while Save accepts any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    SetUpFileDialog(dialog, InitialDir, DefaultExt, Filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TFormScriptEditor::SaveButtonClick()
{
    if (const QString path = AskFile(true); !path.isEmpty())
        SaveToFile(path);
}

void TFormScriptEditor::LoadButtonClick()
{
    if (const QString path = AskFile(false); !path.isEmpty())
        LoadFromFile(path);
}

} // namespace sardon::devtune
