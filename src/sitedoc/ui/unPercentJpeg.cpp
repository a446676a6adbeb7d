/*
 * A dialog that shows the JPEG quality as a compression percentage on a slider from 1 to 100,
 * converting through JpegQuality on the way in and on the way out. The label follows the slider.
 */
#include "sitedoc/ui/unPercentJpeg.h"

#include "sitedoc/session/sitedoc_settings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace sardon::sitedoc {

TfrmPercentJpeg::TfrmPercentJpeg(int quality, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройка сжатия"));
    auto *column = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_track = new QSlider(Qt::Horizontal, this);
    m_track->setRange(1, 100);
    m_track->setTickPosition(QSlider::TicksBelow);
    m_track->setTickInterval(10);
    connect(m_track, &QSlider::valueChanged, this,
            [this](int position) { m_label->setText(QStringLiteral("Сжатие: %1%").arg(position)); });
    // The label is also set explicitly because valueChanged does not fire when the converted value
    // equals the slider's starting value of 1.
    m_track->setValue(JpegQuality::toCompression(quality));
    m_label->setText(QStringLiteral("Сжатие: %1%").arg(m_track->value()));
    column->addWidget(m_label);
    column->addWidget(m_track);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(320, 120);
}

int TfrmPercentJpeg::Quality() const
{
    return JpegQuality::fromCompression(m_track->value());
}

QString TfrmPercentJpeg::LabelText() const
{
    return m_label->text();
}

} // namespace sardon::sitedoc
