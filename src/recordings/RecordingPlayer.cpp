#include "recordings/RecordingPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <utility>

RecordingPlayer::RecordingPlayer(QObject* parent)
    : QObject(parent), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::StoppedState)
            finish();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
        // A failed file ends the sequence: no notification moves on to the next one. The backend may
        // report one failure more than once; the user hears of it once.
        m_notify = false;
        if (std::exchange(m_failed, true))
            return;
        emit failed(text.isEmpty() ? m_player->errorString() : text);
    });
}

void RecordingPlayer::open()
{
    m_failed = false;
    m_player->setSource(QUrl::fromLocalFile(m_fileName));
}

void RecordingPlayer::play()
{
    m_player->play();
}

void RecordingPlayer::stop()
{
    // Stopped by the user: that is no end of playing to report.
    m_notify = false;
    m_player->stop();
}

void RecordingPlayer::close()
{
    m_notify = false;
    m_player->stop();
    m_player->setSource(QUrl());
}

PlayerMode RecordingPlayer::mode() const
{
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia: return PlayerMode::NotReady;
    case QMediaPlayer::LoadingMedia: return PlayerMode::Open;
    default: break;
    }
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState: return PlayerMode::Playing;
    case QMediaPlayer::PausedState: return PlayerMode::Paused;
    case QMediaPlayer::StoppedState: break;
    }
    return PlayerMode::Stopped;
}

void RecordingPlayer::finish()
{
    if (!std::exchange(m_notify, false))
        return;
    emit notify();
}
