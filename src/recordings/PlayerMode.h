#pragma once

#include <QString>

// The modes the recording player reports, as the debug memo names them.
enum class PlayerMode { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open };

QString PlayerModeName(PlayerMode mode);
