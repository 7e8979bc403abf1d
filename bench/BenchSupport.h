#pragma once

#include <QString>

// What the benchmarks that start the real program share.

// Before the application object: the media backend the program uses, and the offscreen platform
// unless another one was asked for, so that no display is needed.
void PrepareHeadlessEnvironment();

// Points the program at a fresh application folder (with a trailing "/"), installs scripted dialogs and
// makes a new database there. False when the database cannot be made.
bool MakeProgramFolder(const QString& folder);
