/*
 * Reads translated control texts from an INI file into one table per language and looks them up by
 * key, with the built-in text as fallback. load() starts from clear(), which also drops the chosen
 * language and the active flag, so both have to be set again after loading. setLanguageIndex()
 * picks by position in the list that load() read.
 */
#include "i18n/controltexts.h"

#include "i18n/langdispatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

namespace i18n {

namespace {

// The file holds a few hundred short texts; anything near this is not one.
constexpr qint64 maximumSize = 4 * 1024 * 1024;

} // namespace

ControlTexts &ControlTexts::instance()
{
    static ControlTexts texts;
    return texts;
}

// m_error is left alone here; load() resets it itself.
void ControlTexts::clear()
{
    m_languages.clear();
    m_texts.clear();
    m_language.clear();
    m_active = false;
}

// A missing file returns false with m_error empty, whereas a refused one also sets the message, so
// a caller can tell the two apart.
bool ControlTexts::load(const QString &path)
{
    clear();
    m_error.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const auto refuse = [&](const QString &portuguese, const QString &spanish,
                            const QString &english) {
        m_error = LangDispatcher::pick(portuguese, spanish, english).arg(path);
        return false;
    };
    if (!info.isFile())
        return refuse(QStringLiteral("O arquivo de traduções \"%1\" não é um arquivo comum."),
                      QStringLiteral("El archivo de traducciones \"%1\" no es un archivo común."),
                      QStringLiteral("The translation file \"%1\" is not a regular file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("O arquivo de traduções \"%1\" não pode ser lido."),
                      QStringLiteral("El archivo de traducciones \"%1\" no se puede leer."),
                      QStringLiteral("The translation file \"%1\" cannot be read."));
    // Read at most one byte more than allowed: a file that grows meanwhile is
    // refused without reading it all.
    const QByteArray bytes = file.read(maximumSize + 1);
    // Exactly 4194304 bytes still pass; one more is refused.
    if (bytes.size() > maximumSize)
        return refuse(QStringLiteral("O arquivo de traduções \"%1\" é grande demais para ser um "
                                     "arquivo de traduções."),
                      QStringLiteral("El archivo de traducciones \"%1\" es demasiado grande para "
                                     "ser un archivo de traducciones."),
                      QStringLiteral("The translation file \"%1\" is too large to be a "
                                     "translation file."));
    // Stateless makes a character cut off at the end of the file an error instead of a remainder
    // kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.contains(QChar(0)))
        return refuse(QStringLiteral("O arquivo de traduções \"%1\" não é um texto em UTF-8."),
                      QStringLiteral("El archivo de traducciones \"%1\" no es un texto en "
                                     "UTF-8."),
                      QStringLiteral("The translation file \"%1\" is not UTF-8 text."));
    // QSettings reads the file again by itself; the decoded text above serves only the checks.
    QSettings ini(path, QSettings::IniFormat);
    const QStringList languages = ini.value(QStringLiteral("Languages/Names")).toStringList();
    if (ini.status() != QSettings::NoError)
        return refuse(QStringLiteral("O arquivo de traduções \"%1\" não está no formato INI."),
                      QStringLiteral("El archivo de traducciones \"%1\" no está en formato INI."),
                      QStringLiteral("The translation file \"%1\" is not in the INI format."));
    // Assigned after the last check, so a refused file leaves everything cleared.
    m_languages = languages;
    for (const QString &language : std::as_const(m_languages)) {
        ini.beginGroup(language);
        // operator[] creates the table even for a language without keys.
        QHash<QString, QString> &texts = m_texts[language];
        const QStringList keys = ini.childKeys();
        for (const QString &key : keys)
            texts.insert(key, ini.value(key).toString());
        ini.endGroup();
    }
    return true;
}

void ControlTexts::setLanguageIndex(int index)
{
    // With three languages 0 to 2 are valid; -1 or 3 gives an empty name, which text() answers
    // with the built-in text.
    m_language = index >= 0 && index < m_languages.size() ? m_languages[index] : QString();
}

QString ControlTexts::text(const QString &key, const QString &builtIn) const
{
    if (!m_active || m_language.isEmpty())
        return builtIn;
    const auto language = m_texts.constFind(m_language);
    if (language == m_texts.constEnd())
        return builtIn;
    // The fallback covers a missing key; a key with an empty value returns the empty text.
    return language->value(key, builtIn);
}

QString ControlTexts::text(const ControlText &text) const
{
    // Both strings are read as Latin-1, one byte per character.
    return this->text(QString::fromLatin1(text.key), QString::fromLatin1(text.builtIn));
}

} // namespace i18n
