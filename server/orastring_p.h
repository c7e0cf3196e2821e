#pragma once

// The server's character functions whose SQLite namesakes mean something else.

struct sqlite3;

namespace server::detail {

// Registers LENGTH, SUBSTR and INSTR on `db`. Returns an SQLite result code;
// on failure `failedName` names the function that could not be registered.
int registerStringFunctions(sqlite3 *db, const char **failedName);

} // namespace server::detail
