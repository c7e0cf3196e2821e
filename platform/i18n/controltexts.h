#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace i18n {

// A text one of our controls has built in: the key a translation file gives
// it under, and the English words the control shows without one.
struct ControlText
{
    const char *key;
    const char *builtIn;
};

// The built-in texts of our controls, each named once here.
namespace controltext {
// Shown by a grid over its rows while it has none.
inline constexpr ControlText GridEmpty{"grid.empty", "<No data to display>"};
} // namespace controltext

// Translations of the built-in texts of our controls, loaded from an INI file:
//
//   [Languages]
//   Names=English,Português,Español      ; the languages the file defines
//
//   [Português]
//   grid.empty=<Nenhum registro>
//
// Each language section maps a text key (see controltext above) to its
// translation. Without a file, or for a key a section lacks, the control
// shows its built-in English text.
class ControlTexts
{
public:
    static ControlTexts &instance();

    // Loads the file; returns false (and stays inactive) when it is missing,
    // or when it is no translation file (a folder or a device, too large,
    // not UTF-8 text, not INI): errorString() then names the file and says
    // what is wrong, and the controls keep their built-in texts.
    bool load(const QString &path);
    QString errorString() const { return m_error; }
    QStringList languages() const { return m_languages; }
    // Selects the language at `index` (0-based) of those the file defines.
    void setLanguageIndex(int index);
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    void clear();

    QString text(const QString &key, const QString &builtIn) const;
    QString text(const ControlText &text) const;

private:
    QStringList m_languages;
    QHash<QString, QHash<QString, QString>> m_texts;
    QString m_language;
    QString m_error;
    bool m_active = false;
};

} // namespace i18n
