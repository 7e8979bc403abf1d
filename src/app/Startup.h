#pragma once

#include <QString>

// Start-up: the application title, the dialogs, the splash window and the data module with its database
// connection. Returns false when the program must end (the user has been told why); main() then leaves
// without an event loop. On success the caller shows the splash window, which makes the main window a
// second later. The Qt dialogs are installed unless a test or a tool has installed its own.
bool StartUp();

// Releases what start-up made: the windows first, then the data module.
void ShutDown();

// Tells the user why the database could not be opened; E is the error's own text. A missing database
// driver is offered to be registered when the engine's own text (engineText) names it.
void ReportOpenError(const QString& E, bool engineText = true);
