#include "db/translationcache.h"

namespace db {

namespace {

// What a translation holds, roughly as the memory it takes: its texts (two
// bytes a character) and a fixed part per statement and name.
qsizetype costOf(const QString &sql, const OracleTranslator::Translation &t)
{
    constexpr qsizetype Overhead = 64;
    qsizetype bytes = Overhead + 2 * sql.size();
    for (const OracleTranslator::Statement &st : t.statements) {
        bytes += Overhead + 2 * st.sql.size();
        for (const QString &name : st.parameterNames)
            bytes += Overhead + 2 * name.size();
        for (const Binding &b : st.fixedBindings)
            bytes += Overhead + 2 * (b.name.size() + b.value.toString().size());
    }
    return bytes;
}

bool holdsSecret(const OracleTranslator::Translation &t)
{
    for (const auto &statement : t.statements)
        for (const Binding &b : statement.fixedBindings)
            if (b.secret)
                return true;
    return false;
}

} // namespace

TranslationCache::TranslationCache(const OracleTranslator &translator)
    : m_translator(translator), m_kept(Connection::KeptTexts, Connection::KeptTranslationBytes)
{}

OracleTranslator::Translation TranslationCache::translation(const QString &sql)
{
    if (const OracleTranslator::Translation *kept = m_kept.find(sql))
        return *kept;
    OracleTranslator::Translation t = m_translator.translate(sql);
    if (!holdsSecret(t))
        m_kept.insert(sql, t, costOf(sql, t));
    return t;
}

} // namespace db
