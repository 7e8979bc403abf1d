/*
 * A fixed 321×78 white panel with a black border, a hard red shadow, a busy animation and a
 * caption that wraps. It starts hidden. While it is shown, a 100 ms timer steps the animation
 * through its frames, and hiding it stops the timer. The parent places it with centreOver.
 */
#include "widgets/ProgressPanel.h"

#include "widgets/Icons.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

ProgressPanel::ProgressPanel(QWidget* parent)
    : QFrame(parent),
      m_frames(MakeBusyFrames()),
      m_animation(new QLabel(this)),
      m_caption(new QLabel(QStringLiteral("正在处理中..."), this)),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("_ProcessPanel"));
    setFixedSize(321, 78);
    setStyleSheet(QStringLiteral("QFrame#_ProcessPanel { background: white; border: 1px solid black; }"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(200, 0, 0));
    shadow->setOffset(3, 3);
    shadow->setBlurRadius(0);
    setGraphicsEffect(shadow);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    m_animation->setObjectName(QStringLiteral("ProcessAnimation"));
    m_animation->setFixedSize(32, 32);
    // value(0) gives an empty pixmap if there are no frames, instead of reading past the list.
    m_animation->setPixmap(m_frames.value(0));
    row->addWidget(m_animation);
    m_caption->setObjectName(QStringLiteral("_lblCaption"));
    m_caption->setWordWrap(true);
    row->addWidget(m_caption, 1);

    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_frames.isEmpty())
            return;
        // The frame index wraps, so with eight frames it goes from 7 back to 0.
        m_frame = (m_frame + 1) % int(m_frames.size());
        m_animation->setPixmap(m_frames[m_frame]);
    });
    hide();
}

void ProgressPanel::centreOver(const QRect& area)
{
    move(area.center() - rect().center());
    // Raising the panel keeps it above the widgets added before it.
    raise();
}

void ProgressPanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    m_timer->start();
}

void ProgressPanel::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    m_timer->stop();
}
