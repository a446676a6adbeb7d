#pragma once
// The link's connection indicator: a 28 x 28 bordered square whose three
// frames turn once a second while the link is active. Programs that keep the
// indicator hidden simply do not create one.

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <array>

namespace sardon::link {

class TR7700PublicClient;

class TR7700Indicator : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kSide = 28;
    static constexpr int kFrameCount = 3;

    explicit TR7700Indicator(TR7700PublicClient *client, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    int frameIndex() const { return m_frameIndex; }
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followActive(bool active);
    void advanceFrame();

    QPointer<TR7700PublicClient> m_client;
    std::array<QPixmap, kFrameCount> m_frames;
    int m_frameIndex = 0;
    QTimer m_timer;
};

} // namespace sardon::link
