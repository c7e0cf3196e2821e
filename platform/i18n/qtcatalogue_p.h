#pragma once

#include <QTranslator>

namespace i18n {

// One of Qt's catalogues. A text Qt asks for under a context that was
// renamed after the catalogue was written (the file dialog's "Folder", asked
// for by the file icon provider) is looked up under the context it had
// before.
class QtCatalogue : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
};

} // namespace i18n
