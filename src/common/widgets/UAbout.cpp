/*
 * Builds the about dialog from a TAboutInfo: a picture on the left, and on the right a bold,
 * wrapped description above two clickable labels, with a centred close button below. A click on
 * the version label opens the version file from the current directory through the shell. A click
 * on the web label opens the stored address. The version label's cursor shows whether that file
 * exists, and it is re-checked at construction and on every show.
 */
#include "common/widgets/UAbout.h"

#include "common/core/program_identity.h"
#include "common/widgets/UAInternetLabel.h"
#include "common/widgets/shell_open.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sardon {

using sardon::widgets::shellOpen;

QString aboutVersionLabel(const QString &version)
{
    return QStringLiteral("Версия %1").arg(version);
}

QString TAbout::Title()
{
    return QStringLiteral("О программе ...");
}

// An empty Version in the info falls back to the build's suiteVersion(), so callers normally leave
// it unset.
TAbout::TAbout(const TAboutInfo &info, QWidget *parent)
    : QDialog(parent)
    , m_webAddress(info.WebAddress)
    , m_versionLabel(new TAInternetLabel(aboutVersionLabel(info.Version.isEmpty() ? suiteVersion() : info.Version), this))
    , m_webLabel(new TAInternetLabel(info.WebAddress, this))
{
    setWindowTitle(Title());

    auto *picture = new QLabel(this);
    picture->setPixmap(info.Picture);
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto *description = new QLabel(info.Description, this);
    QFont bold = description->font();
    bold.setBold(true);
    description->setFont(bold);
    description->setWordWrap(true);
    description->setMinimumWidth(260);

    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_versionLabel, &TAInternetLabel::OnClick, this, &TAbout::VersionLabelClick);
    connect(m_webLabel, &TAInternetLabel::OnClick, this, &TAbout::WebLabelClick);

    auto *texts = new QVBoxLayout;
    texts->addWidget(description);
    texts->addSpacing(6);
    texts->addWidget(m_versionLabel);
    texts->addWidget(m_webLabel);
    texts->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog take its layout's size hint and keeps the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    UpdateVersionLabel();
}

void TAbout::VersionLabelClick()
{
    // The path is resolved against the process's current directory, not the executable's, so which
    // file is found depends on where the program was started.
    const QString path = QDir::current().absoluteFilePath(QLatin1String(kVersionFile));
    if (QFileInfo::exists(path))
        shellOpen(path);
}

void TAbout::WebLabelClick()
{
    // An empty address is skipped instead of being handed to the shell.
    if (!m_webAddress.isEmpty())
        shellOpen(m_webAddress);
}

void TAbout::showEvent(QShowEvent *event)
{
    // The file may come and go while the program runs.
    UpdateVersionLabel();
    QDialog::showEvent(event);
}

void TAbout::UpdateVersionLabel()
{
    // The version stays in the label's full colour: it is read far more often
    // than the file is opened. Only the pointer says whether a click opens it.
    const bool file = QFileInfo::exists(QDir::current().absoluteFilePath(QLatin1String(kVersionFile)));
    // Only the pointer changes. The label is clickable either way, and VersionLabelClick re-checks
    // the file before opening anything.
    m_versionLabel->setCursor(file ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace sardon
