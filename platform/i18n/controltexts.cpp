#include "i18n/controltexts.h"

#include <QFileInfo>
#include <QSettings>

namespace i18n {

ControlTexts &ControlTexts::instance()
{
    static ControlTexts texts;
    return texts;
}

void ControlTexts::clear()
{
    m_languages.clear();
    m_texts.clear();
    m_language.clear();
    m_active = false;
}

bool ControlTexts::load(const QString &path)
{
    clear();
    if (!QFileInfo::exists(path))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    m_languages = ini.value(QStringLiteral("Languages/Names")).toStringList();
    for (const QString &language : std::as_const(m_languages)) {
        ini.beginGroup(language);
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
    m_language = index >= 0 && index < m_languages.size() ? m_languages[index] : QString();
}

QString ControlTexts::text(const QString &key, const QString &builtIn) const
{
    if (!m_active || m_language.isEmpty())
        return builtIn;
    const auto language = m_texts.constFind(m_language);
    if (language == m_texts.constEnd())
        return builtIn;
    return language->value(key, builtIn);
}

} // namespace i18n
