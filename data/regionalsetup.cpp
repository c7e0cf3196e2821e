#include "data/regionalsetup.h"

#include "data/connectionsettings.h"
#include "regional/regionalsettings.h"

void applyRegionalSettings()
{
    regional::RegionalSettings::apply(ConnectionSettings::load().locale);
}
