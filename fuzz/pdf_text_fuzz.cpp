// The PDF writer's text path under any Unicode text (being built up: for now
// the text is only decoded as the full target will decode it).

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        size % 2 ? QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))
                 : QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    return text.isNull() ? 0 : 0;
}
