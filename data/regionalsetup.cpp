#include "regionalsetup.h"

#include "connectionsettings.h"
#include "regionalsettings.h"

void applyRegionalSettings()
{
    regional::RegionalSettings::apply(ConnectionSettings::load().locale);
}
