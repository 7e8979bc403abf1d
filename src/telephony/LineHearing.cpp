/*
 * Feeds a box's far-end audio into a mutex-guarded voice detector. attach installs a listener that
 * calls hear on the box's thread. hear updates the detector and posts at most one queued heard()
 * to this object's thread, where state() reads the result.
 */
#include "telephony/LineHearing.h"

#include "platform/Settings.h"
#include "telephony/FarEndAudio.h"

#include <QMetaObject>

LineHearing::LineHearing(QObject* parent) : QObject(parent) {}

LineHearing::~LineHearing()
{
    // Detaching stops the box from calling the lambda that holds this after it is destroyed.
    detach();
}

void LineHearing::attach(FarEndAudio* audio)
{
    // The old audio is silenced first, so two sources never feed the detector at once.
    if (m_audio)
        m_audio->setListener({});
    m_audio = audio;
    {
        std::lock_guard lock(m_mutex);
        // The detector starts over, so nothing heard on the previous audio carries into the new
        // one.
        m_voice.reset();
    }
    if (m_audio)
        m_audio->setListener([this](std::int64_t endMs, const std::int16_t* samples, std::size_t count) {
            hear(endMs, samples, count);
        });
}

LineVoiceState LineHearing::state() const
{
    std::lock_guard lock(m_mutex);
    return m_voice.state();
}

int LineHearing::QuietMs()
{
    bool ok = false;
    const int ms = Settings::Value(QStringLiteral("Line/QuietMs"), DefaultQuietMs).toInt(&ok);
    // A setting that is not a number, or is zero or negative, gives 600 ms.
    return ok && ms > 0 ? ms : DefaultQuietMs;
}

void LineHearing::hear(std::int64_t endMs, const std::int16_t* samples, std::size_t count)
{
    {
        std::lock_guard lock(m_mutex);
        m_voice.hear(endMs, samples, count);
    }
    // The box's thread never waits for the window: one notice at a time is enough to read the state.
    if (!m_noticePending.exchange(true))
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before emitting, so audio heard while slots run posts a fresh notice
                // instead of being lost.
                m_noticePending = false;
                emit heard();
            },
            Qt::QueuedConnection);
}
