#pragma once

#include "recordings/PlayerMode.h"

#include <QObject>
#include <QString>

class QAudioOutput;
class QMediaPlayer;

// The window's player of recordings: given a file name, opened, played, stopped and closed; it reports
// its mode and, when asked before playing, notifies once when playing has finished. Errors (a file it
// cannot open or play) arrive as failed() with the player's own text, and then no notification follows.
class RecordingPlayer : public QObject
{
    Q_OBJECT

public:
    explicit RecordingPlayer(QObject* parent = nullptr);

    void setFileName(const QString& fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    // The next end of playing (or stop) sends notify() once.
    void requestNotify() { m_notify = true; }
    void open();
    void play();
    void stop();
    void close();
    PlayerMode mode() const;

signals:
    void notify();
    void failed(const QString& errorText);

private:
    void finish();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    QString m_fileName;
    bool m_notify = false;
    bool m_failed = false;  // reported for the file opened last
};
