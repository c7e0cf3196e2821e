#pragma once

#include "tests/support/testserver.h"

#include <QDateTime>
#include <QVariantMap>

// A small hand-made plant for the report's tests, with figures worked out by
// hand in reportfixture.cpp, written with the server's own SQL so that it
// stands the same on either back end.
//
// Inventory 100 (warehouse 10, base date 2026-03-01 10:00, count ended
// 2026-03-02 17:00):
//   1001 ALCATRA    balance 10.00 kg / 1 box; count 17.25 kg / 2 boxes
//                   ('M' at 23:59:58 counts, at 23:59:59 does not; 'A' that left
//                   at 10:00:01 counts, at 10:00:00 does not; an 'X' never)
//   1002 BISTECA    balance 20 kg / 1 box as "BISTECA" plus 30 kg / 1 box under
//                   the label description "BISTECA (ETIQUETA ANTIGA)"; count 20 kg
//                   / 1 box: two rows with the same inventory product
//   1003 COXA       only counted: 3.5 kg / 1 box
//   1004 DIANTEIRO  only in the balance: 8 kg / 1 box
// Inventory 101 (no base date, count ended 2026-03-10 15:00): product 2001
//   ALCATRA, 'M' boxes labelled 2026-03-09 23:59:59 (counts, 4 kg) and
//   2026-03-10 00:00:00 (does not); an 'A' box never counts.
// Inventory 102 (neither date): product 3001 ALCATRA with an 'M' box; nothing
//   counts.
// Values for ALCATRA: product cost 20 (a cost of 99 dated after the base date
// is ignored), price table 70 (sequential 7) at 30.
class ReportFixture : public TestServer
{
public:
    ReportFixture();

    using TestServer::run;
    // Runs server SQL (a statement or a BEGIN ... END; block) on the host
    // connection with `values` bound by name: a QDateTime as a date-time,
    // text as a string, a number as a float, an invalid QVariant as NULL.
    void run(const QString &serverSql, const QVariantMap &values);

    // A wall-clock date-time for `values`.
    static QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0);
};
