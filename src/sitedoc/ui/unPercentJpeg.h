#pragma once
// TfrmPercentJpeg: the compression of the plan images saved as JPEG, shown as
// 100 minus the quality.

#include <QDialog>

class QLabel;
class QSlider;

namespace sardon::sitedoc {

class TfrmPercentJpeg : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPercentJpeg(int quality, QWidget *parent = nullptr);
    // The quality the position gives: 100 - position, 1 at position 100.
    int Quality() const;
    QSlider *TrackBar() const { return m_track; }
    QString LabelText() const;

private:
    QSlider *m_track = nullptr;
    QLabel *m_label = nullptr;
};

} // namespace sardon::sitedoc
