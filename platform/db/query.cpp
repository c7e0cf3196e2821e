/*
 * Runs a statement on a database looked up by name and, for an open, keeps the result as an
 * in-memory cursor. Setting the text rebuilds the parameters; run() then gathers their values,
 * resolves the database and takes rows either from the fetch-ahead or from the connection.
 * Navigation moves m_row over the cached rows and announces each move through moveTo(). Changing
 * the text or the database closes the query first, so cached rows never outlive the statement that
 * produced them.
 */
#include "db/query.h"

#include "base/secret.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/fetchahead.h"
#include "sqltokenizer_p.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace db {

namespace {

// SET ROLE r IDENTIFIED BY pw: the one text that carries a password.
bool setsRole(const QStringList &lines)
{
    static const QRegularExpression setRole(QStringLiteral("^\\s*SET\\s+ROLE\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The first line that is not blank decides; a text of blank lines only counts as no role
    // statement.
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        return setRole.match(line).hasMatch();
    }
    return false;
}

} // namespace

Query::Query(QObject *parent) : QObject(parent) {}

Query::Query(const QString &databaseName, QObject *parent)
    : QObject(parent), m_databaseName(databaseName)
{}

Query::~Query()
{
    // The fetch-ahead is stopped before the query's state is torn down, and the text is wiped
    // last.
    if (m_ahead)
        m_ahead->stop();
    close();
    if (m_secretText)
        base::wipe(m_sql);
}

void Query::setDatabaseName(const QString &name)
{
    if (name == m_databaseName)
        return;
    close();
    m_databaseName = name;
}

void Query::setSql(const QStringList &lines)
{
    close();
    // The flag still describes the old text here, so the wipe must precede the assignment;
    // rebuildParams() then reads the new flag.
    if (m_secretText)
        base::wipe(m_sql);
    m_sql = lines;
    m_secretText = setsRole(m_sql);
    rebuildParams();
}

void Query::setSqlText(const QString &text)
{
    setSql(text.split(QLatin1Char('\n')));
}

void Query::rebuildParams()
{
    QStringList names;
    try {
        if (!m_secretText)
            names = SqlTokenizer::parameterNames(sqlText());
    } catch (const DbError &) {
        // A text that does not tokenize has no usable parameters; opening it
        // reports the fault with the server's own words.
    }
    std::vector<std::unique_ptr<Param>> params;
    params.reserve(names.size());
    for (const QString &name : std::as_const(names)) {
        std::unique_ptr<Param> param;
        // Kept parameters are moved, not copied, so references to them stay valid; the others are
        // destroyed. Going from `:a :b` to `:B :c` keeps the object named `b`, creates `c` and
        // drops `a`. Moved-out slots are null, hence the test of `old`.
        for (auto &old : m_params) {
            if (old && old->name().compare(name, Qt::CaseInsensitive) == 0) {
                param = std::move(old);
                break;
            }
        }
        params.push_back(param ? std::move(param) : std::make_unique<Param>(name));
    }
    m_params = std::move(params);
}

Param &Query::param(int index)
{
    if (index < 0 || index >= paramCount())
        throw DbError::make(QStringLiteral("Parameter index %1 out of range").arg(index), 0,
                            objectName());
    return *m_params[size_t(index)];
}

Param *Query::findParam(const QString &name)
{
    for (auto &p : m_params) {
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw DbError::make(QStringLiteral("Parameter '%1' not found").arg(name), 0, objectName());
}

QList<Binding> Query::bindings() const
{
    QList<Binding> result;
    result.reserve(paramCount());
    for (const auto &p : m_params) {
        // An unbound parameter stops the run before any database is looked up; a bound null
        // passes.
        if (!p->isBound())
            throw DbError::make(QStringLiteral("No value for parameter '%1'").arg(p->name()), 0,
                                objectName());
        result.append(Binding{p->name(), p->value(), p->isSecret()});
    }
    return result;
}

Database &Query::database() const
{
    Database *database = Database::find(m_databaseName);
    if (!database)
        throw DbError::make(QStringLiteral("Unknown database: '%1'").arg(m_databaseName), 0,
                            objectName());
    return *database;
}

void Query::open()
{
    if (m_active)
        return;
    run(true);
}

void Query::execSql()
{
    // An open cursor is dropped first, and run(false) leaves the query inactive.
    close();
    run(false);
}

void Query::run(bool wantRows)
{
    // A secret text skips this test because join() would leave another copy of it in memory.
    if (!m_secretText && m_sql.join(QString()).trimmed().isEmpty())
        throw DbError::make(QStringLiteral("No SQL statement available"), 0, objectName());
    const QList<Binding> values = bindings();
    Database &db = database();
    QString text = sqlText();
    // The guard also wipes the local copy when the connection throws.
    const auto wipeText = qScopeGuard([this, &text] {
        if (m_secretText)
            base::wipe(text);
    });
    ResultSet result;
    // Only opens ask the fetch-ahead; when take() declines, the statement runs on the connection.
    if (!wantRows || !m_ahead || !m_ahead->take(m_databaseName, text, values, &result))
        result = db.connection().run(text, values);
    m_rowsAffected = result.rowsAffected;
    if (!wantRows)
        return;

    m_fields.clear();
    m_fields.reserve(result.columns.size());
    for (int i = 0; i < result.columns.size(); ++i)
        m_fields.push_back(
            std::make_unique<Field>(this, i, result.columns[i].name, result.columns[i].type));
    m_rows = std::move(result.rows);
    // Set before moveTo(), so slots on afterScroll, which fires ahead of afterOpen, already see an
    // active query with its fields and rows.
    m_active = true;
    m_attachedTo = &db;
    db.attach(this);
    moveTo(m_rows.isEmpty() ? -1 : 0);
    m_bof = true;
    Q_EMIT afterOpen(this);
}

void Query::close()
{
    if (!m_active)
        return;
    // Cleared first, so a nested close() returns at once. A closed query emits nothing.
    m_active = false;
    m_rows.clear();
    m_fields.clear();
    m_row = -1;
    m_eof = m_bof = true;
    // The QPointer is null if the database was destroyed meanwhile.
    if (m_attachedTo)
        m_attachedTo->detach(this);
    m_attachedTo.clear();
    Q_EMIT afterClose(this);
}

void Query::moveTo(int row)
{
    m_row = row;
    // Emitted even if the row is unchanged.
    Q_EMIT afterScroll(this);
}

void Query::first()
{
    m_bof = true;
    m_eof = m_rows.isEmpty();
    moveTo(m_rows.isEmpty() ? -1 : 0);
}

void Query::last()
{
    m_eof = true;
    m_bof = m_rows.isEmpty();
    // With no rows this gives 0 - 1 = -1, the "no row" position.
    moveTo(int(m_rows.size()) - 1);
}

void Query::next()
{
    m_bof = false;
    // Stepping past the end keeps the current row: with 3 rows at row 2, 2 + 1 >= 3 sets only
    // m_eof, without a scroll signal.
    if (m_row + 1 >= m_rows.size()) {
        m_eof = true;
        return;
    }
    moveTo(m_row + 1);
}

void Query::prior()
{
    m_eof = false;
    if (m_row <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_row - 1);
}

void Query::setRecNo(int row)
{
    // An index out of range is ignored, leaving position and flags as they were.
    if (row < 0 || row >= m_rows.size())
        return;
    m_bof = m_eof = false;
    moveTo(row);
}

Field &Query::field(int index)
{
    if (index < 0 || index >= fieldCount())
        throw DbError::make(QStringLiteral("Field index %1 out of range").arg(index), 0,
                            objectName());
    return *m_fields[size_t(index)];
}

Field *Query::findField(const QString &name)
{
    // If several columns share a name, the first one wins.
    for (auto &f : m_fields) {
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field &Query::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DbError::make(QStringLiteral("Field '%1' not found").arg(name), 0, objectName());
}

QVariant Query::value(int row, int column) const
{
    // Out of range yields a null value instead of throwing, so row -1 of an empty result can be
    // read.
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariantList &r = m_rows[row];
    return column >= 0 && column < r.size() ? r[column] : QVariant();
}

void Query::setCachedValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return;
    m_rows[row][column] = value;
}

} // namespace db
