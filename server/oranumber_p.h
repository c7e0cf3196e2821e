#pragma once

// The server's NUMBER arithmetic for the extension: exact decimal operators,
// aggregates and rounding, registered on a connection by the entry point.

struct sqlite3;

namespace server::detail {

// Registers ORA_ADD, ORA_SUB, ORA_MUL, ORA_DIV, ORA_SUM, ORA_AVG, ROUND and
// MOD on `db`. Returns an SQLite result code; on failure `failedName` names the
// function that could not be registered.
int registerNumberFunctions(sqlite3 *db, const char **failedName);

} // namespace server::detail
