/*
 * Picks a message box text by its position in a list split once per language, on first use.
 * Without an explicit language the lookup follows LangDispatcher::uiLanguage().
 */
#include "i18n/dialogtexts.h"

#include "i18n/langdispatcher.h"

#include <QStringList>

namespace i18n {

// Each list must hold its texts in the order of the Text enum, with no "|" inside a text: Retry is
// 9 and selects "&Retry", the tenth English entry.
QString DialogTexts::text(Text text, int language)
{
    static const QStringList portuguese =
        QStringLiteral("Aviso|Erro|Informação|Confirmar|&Sim|&Não|OK|Cancelar|&Abortar|"
                       "&Repetir|&Ignorar|&Todos|N&ão para todos|Sim para t&odos|A&juda")
            .split(QLatin1Char('|'));
    static const QStringList spanish =
        QStringLiteral("Advertencia|Error|Información|Confirmar|&Sí|&No|OK|Cancelar|&Abortar|"
                       "&Reintente|&Pasar por alto|&Todo|N&o a todo|Sí &a todo|&Ayudar")
            .split(QLatin1Char('|'));
    static const QStringList english =
        QStringLiteral("Warning|Error|Information|Confirm|&Yes|&No|OK|Cancel|&Abort|&Retry|"
                       "&Ignore|&All|N&o to All|Yes to &All|&Help")
            .split(QLatin1Char('|'));
    const QStringList &texts = language == 2 ? spanish : language == 3 ? english : portuguese;
    return texts.at(int(text));
}

QString DialogTexts::text(Text text)
{
    return DialogTexts::text(text, LangDispatcher::uiLanguage());
}

} // namespace i18n
