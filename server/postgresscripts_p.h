#pragma once

// The install scripts of server/postgres, in install.sql's order, built into
// the library from the files themselves (postgres/embed.cmake).

namespace server::pgscripts {

struct Script
{
    const char *name; // the file's name, e.g. "01_korva.sql"
    const char *text; // its SQL, UTF-8
};

extern const Script scripts[];
extern const int count;

} // namespace server::pgscripts
