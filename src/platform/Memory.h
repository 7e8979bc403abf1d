#pragma once

// Keeps memory the program frees for its own reuse instead of handing it back to the system at once.
// Reloading a list of many rows frees every row and makes them anew; had the freed memory gone back,
// each new row would fault fresh pages in, which costs more than reading the rows. Memory beyond the
// limit still goes back, so a huge list once cleared does not stay held. Does nothing where the C
// library offers no such setting.
void KeepFreedMemoryForReuse();
