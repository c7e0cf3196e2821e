#pragma once

#include "base/boundedcache.h"
#include "db/oracletranslator.h"

namespace db {

// The translations of the texts a connection ran, the most recent ones kept
// (Connection::KeptTexts, Connection::KeptTranslationBytes) so that running a
// text again skips the translator. A text holding a secret (a role password)
// is translated afresh each time rather than kept in memory.
class TranslationCache
{
public:
    // `translator` must outlive the cache.
    explicit TranslationCache(const OracleTranslator &translator);

    // Throws DbError as the translator does.
    OracleTranslator::Translation translation(const QString &sql);

    qsizetype count() const { return m_kept.count(); }

private:
    const OracleTranslator &m_translator;
    base::BoundedCache<QString, OracleTranslator::Translation> m_kept;
};

} // namespace db
