#pragma once

#include "demosink_p.h"

#include <libpq-fe.h>

namespace server {

// The demo rows into an installed PostgreSQL database with COPY: each table's
// rows gather as COPY text and go in one COPY per few megabytes, parents'
// rows first. The caller holds the transaction.
//
// Numbers are written as their shortest decimal text, which is the decimal
// the generator meant (a weight of 18123 / 1000.0 is 18.123, exactly);
// day numbers as the wall-clock date-time to the nearest second, half a
// second away from zero, as the database layer reads them back.
class PgDemoSink final : public DemoSink
{
public:
    explicit PgDemoSink(PGconn *conn) : m_conn(conn) {}

    void row(DemoTable table, std::span<const DemoValue> values) override;
    void finish() override;

private:
    void flush(int table);
    void copy(int table);

    PGconn *m_conn;
    QByteArray m_buffers[kDemoTableCount];
};

} // namespace server
