#pragma once

#include <QString>

namespace i18n {

// Qt's own texts (the buttons and labels of its print set-up, file and
// message dialogs) in the library's language: the "qtbase" catalogue of the
// language, from Qt's translations folder, installed on the application.
// Portuguese is the Brazilian catalogue; English needs none. A missing
// catalogue leaves Qt's English texts.
class QtTranslations
{
public:
    // Installs the catalogue of `language` (1 Portuguese, 2 Spanish,
    // 3 English) in place of the one installed before; true when one is
    // installed now.
    static bool apply(int language);
    // Removes the installed catalogue, if any.
    static void remove();
    // The catalogue installed now ("qtbase_pt_BR", ...), empty when none.
    static QString installed();
};

} // namespace i18n
