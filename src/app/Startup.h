#pragma once

// Start-up: the application title, the splash window and the data module with its database connection.
// Returns false when the program must end (the user has been told why); main() then leaves without an
// event loop. On success the caller shows the splash window, which makes the main window a second later.
bool StartUp();

// Releases what start-up made: the windows first, then the data module.
void ShutDown();
