#pragma once

#include <QDateTime>

class TF_RSumarioInventarioFisico;

// The plug-in's life between load and unload: the long-lived objects made at
// start-up and freed by LibExit, and the display of the report form.
namespace plugin {

// Makes the search dialogs, the error dialog and the data module, in this
// order; settles the regional settings (the settings file's locale, the
// short date format "dd/mm/yyyy"); and registers the back end the settings
// name, so that the database can connect by itself before any DBSync. Needs
// a QApplication (made here when the host has none). Runs once; later calls
// do nothing.
void startUp();
bool isStarted();

// Registers the back end the settings name (the data module's driver) with
// the server's set-up, so that the host's handle of that back end can be
// adopted. Throws a db::DbError for a driver the library does not know.
// Harmless to repeat.
void registerBackEnd(const QString &driverName);

// Shows the form modeless (and returns at once) or modal, after checking the
// server's clock against the local one: more than three hours apart either
// way gives a warning and frees the form unshown.
void ExibeSumarioInventarioFisico(TF_RSumarioInventarioFisico *form, bool modal);

// True when the clocks are at most three hours (10,800 s) apart either way,
// in whole seconds: the server's clock has no fraction, so the local one's is
// dropped too, and exactly three hours passes. Both are wall-clock readings,
// compared as calendar date and time of day whatever their QDateTime spec: no
// zone or summer time enters.
bool clocksAgree(const QDateTime &server, const QDateTime &local);

// Frees the long-lived objects in creation order; a second call frees nothing.
void finish();

} // namespace plugin
