/*
 * Creates spreadsheet sessions, either through a replaceable starter function or as the default
 * .xlsx session.
 */
#include "office/spreadsheetsession.h"

#include "xlsxspreadsheetsession_p.h"

namespace office {

namespace {

SpreadsheetSession::Starter &starter()
{
    static SpreadsheetSession::Starter current;
    return current;
}

} // namespace

SpreadsheetSession::~SpreadsheetSession() = default;

std::unique_ptr<SpreadsheetSession> SpreadsheetSession::start()
{
    // An empty std::function tests false; the second pair of parentheses calls the stored one.
    if (starter())
        return starter()();
    return std::make_unique<XlsxSpreadsheetSession>();
}

void SpreadsheetSession::setStarter(Starter replacement)
{
    starter() = std::move(replacement);
}

} // namespace office
