#include "telephony/LineSoundPlayer.h"

#include "platform/Settings.h"
#include "telephony/LineListener.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace {
// Often enough that a sound output's usual buffer never runs dry between two turns.
constexpr int PumpIntervalMs = 40;
}

LineSoundPlayer::LineSoundPlayer(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(PumpIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &LineSoundPlayer::pump);
}

LineSoundPlayer::~LineSoundPlayer()
{
    attach(nullptr);
    if (m_sink)
        m_sink->stop();
}

void LineSoundPlayer::attach(LineListener* line)
{
    if (m_line)
        m_line->setListening(false);
    m_line = Enabled() ? line : nullptr;
    if (!m_line) {
        m_timer.stop();
        return;
    }
    m_line->setListening(true);
    m_timer.start();
}

bool LineSoundPlayer::Enabled()
{
    return Settings::Value(QStringLiteral("VoiceBox/LiveSound"), true).toBool();
}

void LineSoundPlayer::pump()
{
    if (!m_line)
        return;
    LineListener& line = *m_line;
    // The output is opened when the line first sounds, so a program that never calls needs no device.
    if (!m_device) {
        if (line.available() == 0)
            return;
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(8000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!output.isNull() && output.isFormatSupported(format)) {
            m_sink = new QAudioSink(output, format, this);
            m_device = m_sink->start();
        }
        if (!m_device) {
            // Nobody can hear it: the line stops handing its sound over and goes on silently.
            attach(nullptr);
            return;
        }
    }
    const auto samples = line.take(std::size_t(m_sink->bytesFree()) / sizeof(std::int16_t));
    if (!samples.empty())
        m_device->write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(std::int16_t)));
}
