#pragma once

// Start-up: the application title, the data module with its database connection. Returns false when
// the program must end (the user has been told why); main() then leaves without an event loop.
bool StartUp();

// Releases what StartUp made, in reverse order.
void ShutDown();
