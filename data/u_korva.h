#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Utility queries used across the library. Each runs on a query of its own on
// "Data_Base", made for the call and freed before returning, on failure too;
// database errors reach the caller unchanged.

// The company's name in capitals (only a to z are raised; accented letters stay
// as stored), empty text when no company has the code, "<Todas>" for 0 or below.
QString NomeEmpresa(double empresa);

// The value of `column` in the first row of `table` whose `keyColumn` equals the
// key value (bound as text; the server converts it) and that meets `condition`
// (left out when empty), or null. Table, column, key column and condition are
// SQL pieces written by the calling code, never user input.
QVariant BuscaCampo(const QString &table, const QString &column, const QString &keyColumn,
                    const QString &condition, const QVariant &key);

// The server session's current company code (0 when it has none).
QVariant EmpresaAtual();

// The server's current date and time: its wall clock, in a carrier of
// db::wallClock() (no zone).
QDateTime DataServidor();

// Takes over the session parameter rows the host left on the server: reads the
// rows whose name begins with "*BDE*", in the order of their n_value, deletes
// them, and returns "name=value" lines, each followed by CR LF.
QString ParametrosSessaoBDE();
