/*
 * Holds the standard SQL spellings of literals and synonyms that dialects can share.
 */
#include "db/dialect.h"

namespace db {

QString Dialect::standardStringLiteral(const QString &written)
{
    QString literal = written;
    // N'abc' becomes 'abc', and N'' still ends as NULL below.
    if (!literal.startsWith(u'\''))
        literal.remove(0, 1); // national character prefix
    if (literal == u"''")
        return QStringLiteral("NULL");
    return literal;
}

QString Dialect::standardSynonym(const QString &written) const
{
    // Folded for comparing only; word() gets the text as written.
    const QString upper = written.toUpper();
    if (upper == u"MINUS")
        return QStringLiteral("EXCEPT");
    if (upper == u"UNIQUE")
        return QStringLiteral("DISTINCT");
    if (upper == u"^=")
        return QStringLiteral("<>");
    return word(written);
}

} // namespace db
