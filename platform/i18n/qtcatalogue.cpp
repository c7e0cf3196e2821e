#include "qtcatalogue_p.h"

#include <cstring>
#include <utility>

namespace i18n {

namespace {

// Contexts of Qt's texts as Qt names them now, and as its catalogues do.
constexpr std::pair<const char *, const char *> RenamedContexts[] = {
    {"QAbstractFileIconProvider", "QFileDialog"},
};

} // namespace

QString QtCatalogue::translate(const char *context, const char *sourceText,
                               const char *disambiguation, int n) const
{
    const QString found = QTranslator::translate(context, sourceText, disambiguation, n);
    if (!found.isEmpty() || !context)
        return found;
    for (const auto &[now, before] : RenamedContexts) {
        if (std::strcmp(context, now) == 0)
            return QTranslator::translate(before, sourceText, disambiguation, n);
    }
    return found;
}

} // namespace i18n
