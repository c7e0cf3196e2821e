/*
 * Builds file URLs from paths and hands a URL to a detached soffice process.
 */
#include "office/openofficedesktop.h"

#include "office/officeerror.h"

#include <QProcess>

namespace office {

QString OpenOfficeDesktop::fileUrl(const QString &path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (slashed.startsWith(QLatin1Char('/')))
        slashed.remove(0, 1);
    return QStringLiteral("file:///") + slashed;
}

void OpenOfficeDesktop::loadComponentFromUrl(const QString &url)
{
    if (!QProcess::startDetached(QStringLiteral("soffice"), {url}))
        throw Error(QStringLiteral("Could not start OpenOffice (soffice)"));
}

} // namespace office
