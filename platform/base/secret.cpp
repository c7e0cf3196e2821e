#include "base/secret.h"

#include <string.h>

namespace base {

namespace {

// The whole allocation of a Qt array, from its first element to the end of
// its capacity: spare room may hold what an earlier, longer value left.
template <typename Pointer> void wipeArray(Pointer &d)
{
    if (!d.d_ptr() || !d.data())
        return; // no allocation of its own: empty, or literal data
    using T = std::remove_pointer_t<decltype(d.data())>;
    T *begin = d.data() - d.freeSpaceAtBegin();
    wipe(begin, size_t(d.constAllocatedCapacity()) * sizeof(T));
}

} // namespace

void wipe(void *data, size_t size)
{
    if (data && size)
        explicit_bzero(data, size);
}

void wipe(QString &text)
{
    wipeArray(text.data_ptr());
    text = QString();
}

void wipe(QByteArray &bytes)
{
    wipeArray(bytes.data_ptr());
    bytes = QByteArray();
}

void wipe(QStringList &texts)
{
    for (QString &text : texts) {
        // Reached through the list's own storage, so a shared list is not
        // copied first.
        wipeArray(text.data_ptr());
    }
    texts = QStringList();
}

} // namespace base
