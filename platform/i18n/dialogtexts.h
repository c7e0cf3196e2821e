#pragma once

#include <QString>

namespace i18n {

// The titles and button labels of the library's message boxes, in the
// languages 1 Portuguese, 2 Spanish and 3 English ("&" marks the accelerator).
class DialogTexts
{
public:
    enum Text
    {
        Warning,
        Error,
        Information,
        Confirm,
        Yes,
        No,
        Ok,
        Cancel,
        Abort,
        Retry,
        Ignore,
        All,
        NoToAll,
        YesToAll,
        Help,
    };

    // The text in `language`; a number outside 1-3 gives the Portuguese.
    static QString text(Text text, int language);
    // The text in the library's user-interface language.
    static QString text(Text text);
};

} // namespace i18n
