#pragma once

#include <QString>

#include <functional>

// What the program writes holds its user's passengers (names and ID numbers in the database, as tones
// in the recordings, in transcripts and exports): no one else on the machine may read it, whatever
// umask the program was started with.

// From now on every file and folder the process creates is its owner's alone: files at most 0600,
// folders 0700. Called once as the program starts; the umask it was started with is kept for the
// programs it starts.
void KeepNewFilesPrivate();

// Runs start under the umask the program was started with and returns its answer: a program started
// from here (the desktop's browser or mail program) keeps its user's own habits.
bool WithStartingUmask(const std::function<bool()>& start);

// Takes every right of group and others from an existing file or folder, as an older version of the
// program left them. False when it cannot (another user's, or gone).
bool MakePrivate(const QString& path);
