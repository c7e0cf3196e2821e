#pragma once

// Settles the regional settings of the running program (plug-in, command,
// stand-in host): the locale of the settings file's [regional] section, else
// the SUMARIO_LOCALE environment setting, else the system's, with the
// library's short date format "dd/mm/yyyy". See regional::RegionalSettings.
void applyRegionalSettings();
