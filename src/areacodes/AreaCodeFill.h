#pragma once

class Connection;

// Fills an empty area-code table with every area code the library knows (see KnownAreaCodes), once
// in the life of a database: a new database is filled at its first start, an older one whose table is
// empty at its next start. A table that holds rows is never touched, and once the database is marked
// done (the engine's user_version, 1 from then on) the fill never runs again, so the user's own rows,
// edits and deletions stay, an emptied table included. Returns the number of rows added.
int FillAreaCodesOnce(Connection& connection);
