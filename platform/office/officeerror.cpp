/*
 * Passes an error's message to std::runtime_error as UTF-8 text.
 */
#include "officeerror.h"

namespace office {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()) {}

} // namespace office
