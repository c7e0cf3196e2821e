#include "data/regionalsetup.h"

#include "base/error.h"
#include "data/connectionsettings.h"
#include "regional/regionalsettings.h"

void applyRegionalSettings()
{
    // A settings file that cannot be read leaves the system's locale; the
    // error is said where the database is needed.
    QString locale;
    try {
        locale = ConnectionSettings::load().locale;
    } catch (const base::Error &) {
    }
    regional::RegionalSettings::apply(locale);
}
