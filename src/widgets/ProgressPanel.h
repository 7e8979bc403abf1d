#pragma once

#include <QFrame>
#include <QList>
#include <QPixmap>

class QLabel;
class QTimer;

// The small floating panel that tells a long operation is running: white with a thin black frame and
// a red shadow, a busy picture and a word-wrapped caption ("正在处理中..." until set). Hidden at start.
// The picture moves while events are handled; a long operation that handles none repaints the caption.
class ProgressPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget* parent);

    QLabel* caption() const { return m_caption; }
    // Centres the panel over a rectangle of its parent and puts it on top.
    void centreOver(const QRect& area);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QList<QPixmap> m_frames;
    QLabel* m_animation;
    QLabel* m_caption;
    QTimer* m_timer;
    int m_frame = 0;
};
