#include "recordings/PlayerMode.h"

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
    return {};
}
