/*
 * Builds the exception's what() text from a QString, as UTF-8.
 */
#include "xlsxerror.h"

namespace xlsx {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()) {}

} // namespace xlsx
