/*
 * Each next() consumes one argument and cuts an option at its first '='; value() hands out the
 * part after it, or consumes the argument that follows, so it belongs right after that next().
 */
#include "argreader.h"
#include "i18n/langdispatcher.h"

bool ArgReader::asksForHelp(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
}

QString ArgReader::next()
{
    // Callers check atEnd() first: at() needs a valid index.
    m_current = m_args.at(m_index++);
    m_hasInline = false;
    if (m_current.startsWith(QStringLiteral("--"))) {
        const qsizetype eq = m_current.indexOf(QLatin1Char('='));
        if (eq > 0) {
            m_inlineValue = m_current.mid(eq + 1);
            m_current.truncate(eq);
            m_hasInline = true;
        }
    }
    return m_current;
}

QString ArgReader::value()
{
    // Cleared on use: after `--out=a b` a second call would take "b".
    if (m_hasInline) {
        m_hasInline = false;
        return m_inlineValue;
    }
    if (atEnd())
        throw UsageError{i18n::LangDispatcher::pick(QStringLiteral("%1 pede um valor"),
                                                    QStringLiteral("%1 pide un valor"),
                                                    QStringLiteral("%1 needs a value"))
                             .arg(m_current)};
    return m_args.at(m_index++);
}
