// The settings reader on any bytes: it either refuses them with an error that
// names the file, or reads values that hold no control character and that
// come back unchanged from the text the writer makes of them.

#include "base/error.h"
#include "data/connectionsettings.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace {

const QString origin = QStringLiteral("/nonexistent/sumario/settings.ini");

QList<QString> valuesOf(const ConnectionSettings &s)
{
    return {s.driver,     s.file,     s.host,     s.port, s.database,     s.user,
            s.serverName, s.userName, s.password, s.role, s.rolePassword, s.locale};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    ConnectionSettings read;
    try {
        read = ConnectionSettings::parse(bytes, origin);
    } catch (const base::Error &e) {
        FUZZ_CHECK(e.message().contains(QLatin1Char('"') + origin + QLatin1Char('"')), e.message());
        return 0;
    }
    const QList<QString> values = valuesOf(read);
    for (const QString &value : values) {
        for (const QChar c : value) {
            FUZZ_CHECK((c.unicode() >= 0x20 || c == QLatin1Char('\t')) && c.unicode() != 0x7f,
                       value);
        }
    }
    // What the writer makes of the values, read back as the same file.
    ConnectionSettings again;
    try {
        again = ConnectionSettings::parse(read.toIni(), origin);
    } catch (const base::Error &e) {
        fuzzFail("the written text cannot be read back", e.message());
    }
    FUZZ_CHECK(valuesOf(again) == values, valuesOf(again).join(QLatin1Char('|')) +
                                              QStringLiteral(" <> ") +
                                              values.join(QLatin1Char('|')));
    return 0;
}
