#pragma once

#include <QStringList>

// The subcommands of the sumario-inventario command. Each takes its own
// arguments (without the program and subcommand names) and returns the exit
// status; failures throw and are reported by main().
int runDemoDb(const QStringList &arguments);
int runSql(const QStringList &arguments);
int runDemo(const QStringList &arguments);
int runReport(const QStringList &arguments);

// Thrown for a wrong command line: reported with the usage hint, exit 2.
struct UsageError
{
    QString message;
};
