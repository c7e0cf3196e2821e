#pragma once

#include <QString>

namespace office {

// OpenOffice's desktop, reached through its "soffice" program.
class OpenOfficeDesktop
{
public:
    // "file:///" followed by the path with every '\' turned into '/'; the
    // leading '/' of an absolute path here is not repeated.
    static QString fileUrl(const QString &path);

    // Loads the document at `url` in a new window: starts "soffice" with the
    // URL as its one argument and leaves it running. Throws Error when the
    // program cannot be started.
    static void loadComponentFromUrl(const QString &url);
};

} // namespace office
