#pragma once

#include "db/driver.h"
#include "db/field.h"
#include "db/param.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

namespace db {

class Database;
class FetchAhead;

// An SQL statement on a named database. Its text is a list of lines that
// callers may edit; its parameters are the `:name` tokens outside literals,
// quoted identifiers and comments (names compare without regard to case; all
// occurrences of one name take the one bound value). Opening fetches every row
// into memory, so navigation goes both ways and values can be changed in the
// cached copy (never written back). A FetchAhead may have fetched the rows of
// coming opens on a worker thread; an open it answers takes them as they are.
class Query : public QObject
{
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    explicit Query(const QString &databaseName, QObject *parent = nullptr);
    ~Query() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);

    // Changing the text closes the query and rebuilds the parameter list,
    // keeping the values of parameters whose names remain.
    QStringList sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }
    void setSqlText(const QString &text);

    int paramCount() const { return int(m_params.size()); }
    Param &param(int index);
    Param &paramByName(const QString &name); // throws DbError when unknown
    Param *findParam(const QString &name);

    void open();    // throws DbError; opening an open query is a no-op
    void execSql(); // runs a statement that returns no rows
    void close();
    bool isActive() const { return m_active; }
    qint64 rowsAffected() const { return m_rowsAffected; }

    // Navigation over the cached rows.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recordCount() const { return int(m_rows.size()); }
    int recNo() const { return m_row; } // 0-based; -1 when empty
    void setRecNo(int row);

    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int index);
    Field &fieldByName(const QString &name); // throws DbError when unknown
    Field *findField(const QString &name);

    // The cached rows, for grids and pipelines that read row by row.
    QVariant value(int row, int column) const;
    void setCachedValue(int row, int column, const QVariant &value);

Q_SIGNALS:
    void afterOpen(db::Query *query);
    void afterClose(db::Query *query);
    void afterScroll(db::Query *query);

private:
    friend class FetchAhead;
    void rebuildParams();
    QList<Binding> bindings() const;
    Database &database() const;
    void run(bool wantRows);
    void moveTo(int row);

    QString m_databaseName;
    QStringList m_sql;
    // The text sets a role with its password (SET ROLE r IDENTIFIED BY pw):
    // it is never tokenized, and every copy of it is wiped once done with.
    bool m_secretText = false;
    std::vector<std::unique_ptr<Param>> m_params;
    std::vector<std::unique_ptr<Field>> m_fields;
    QList<QVariantList> m_rows;
    QPointer<Database> m_attachedTo;
    FetchAhead *m_ahead = nullptr; // rows fetched ahead for coming opens
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_active = false;
    qint64 m_rowsAffected = 0;
};

} // namespace db
