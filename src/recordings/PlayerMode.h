#pragma once

#include <QString>

// The modes the recording player reports, as the debug memo names them.
enum class PlayerMode { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open };

QString PlayerModeName(PlayerMode mode);

// What the user is told when the player cannot open or play a recording: what happened and what to do,
// in Chinese; the player's own words (often English) follow for the record.
QString PlaybackFailureText(const QString& fileName, const QString& playerText);
