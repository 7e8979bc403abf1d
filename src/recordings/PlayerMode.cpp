/*
 * Names the player's modes for the debug memo and builds the message shown when a recording will
 * not play.
 */
#include "recordings/PlayerMode.h"

#include <QDir>

QString PlayerModeName(PlayerMode mode)
{
    switch (mode) {
    case PlayerMode::NotReady: return QStringLiteral("pNotReady");
    case PlayerMode::Stopped: return QStringLiteral("mpStopped");
    case PlayerMode::Playing: return QStringLiteral("mpPlaying");
    case PlayerMode::Recording: return QStringLiteral("mpRecording");
    case PlayerMode::Seeking: return QStringLiteral("mpSeeking");
    case PlayerMode::Paused: return QStringLiteral("mpPaused");
    case PlayerMode::Open: return QStringLiteral("mpOpen");
    }
    // This is reached only for a value outside the enumerators, and gives empty text.
    return {};
}

QString PlaybackFailureText(const QString& fileName, const QString& playerText)
{
    QString text = QStringLiteral("无法播放录音文件 ") + QDir::toNativeSeparators(fileName) +
                   QStringLiteral("\r\n文件可能已损坏、为空或不是录音. 请确认该文件完好 (可用其他播放器试听), "
                                  "或从备份恢复后再播放.");
    // The player's words are appended in parentheses on a line of their own, only when it gave
    // some.
    if (!playerText.isEmpty())
        text += QStringLiteral("\r\n(") + playerText + QLatin1Char(')');
    return text;
}
