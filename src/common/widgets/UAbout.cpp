#include "common/widgets/UAbout.h"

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

TProgramVersion TProgramVersion::FromString(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'.');
    auto number = [&](qsizetype i) { return i < parts.size() ? parts[i].toInt() : 0; };
    TProgramVersion v;
    v.Major = number(0);
    v.Minor = number(1);
    v.Build = number(parts.size() >= 4 ? 3 : 2);
    return v;
}

QString TProgramVersion::Label() const
{
    return QStringLiteral("ver %1.%2 build %3").arg(Major).arg(Minor, 2, 10, QChar(u'0')).arg(Build);
}

TAbout::TAbout(const TAboutInfo &info, QWidget *parent)
    : QDialog(parent)
    , m_webAddress(info.WebAddress)
    , m_versionLabel(new TAInternetLabel(info.Version.Label(), this))
    , m_webLabel(new TAInternetLabel(info.WebAddress, this))
{
    setWindowTitle(QStringLiteral("О программе ..."));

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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    UpdateVersionLabel();
}

void TAbout::VersionLabelClick()
{
    const QString path = QDir::current().absoluteFilePath(QLatin1String(kVersionFile));
    if (QFileInfo::exists(path))
        shellOpen(path);
}

void TAbout::WebLabelClick()
{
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
    m_versionLabel->setEnabled(QFileInfo::exists(QDir::current().absoluteFilePath(QLatin1String(kVersionFile))));
}

} // namespace sardon
