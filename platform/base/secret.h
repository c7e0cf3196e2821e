#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace base {

// Overwrites the characters of a text that held a secret (a password) and
// leaves it empty, so that the secret does not stay behind in freed memory.
// The text's buffer is wiped where it is, shared or not: every copy of it
// goes empty-handed too, which is the point, so wipe only texts whose copies
// are all done with the secret. Read-only (literal) data is left alone.
void wipe(QString &text);
void wipe(QByteArray &bytes);
void wipe(QStringList &texts);
// Wipes `size` bytes at `data`, in a way the compiler does not drop.
void wipe(void *data, size_t size);

} // namespace base
