/*
 * Builds the database object and language dispatcher the library shares, and prepares each server
 * session it opens. The constructor fills Database1 from the settings, hooks Database1AfterConnect
 * to it and loads the control texts; on connecting, the hook enables the role and then runs the
 * set-up calls on the server. SincronizaSessao instead works on a handle lent by the host and
 * replaces the parameter list with the rows the host left. That list is shared by both paths: the
 * hook takes the company from it, SincronizaSessao the language.
 */
#include "data/datamodule_library.h"

#include "data/connectionsettings.h"
#include "data/u_korva.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "i18n/controltexts.h"
#include "i18n/langdispatcher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

TDataModule_Library *DataModule_Library = nullptr;

namespace {

// Accepts "KORVA_USER"; refuses empty text, "1ROLE" for its first character and "A B" for the
// space. Letters are judged by Unicode, so accented ones pass.
bool isIdentifier(const QString &text)
{
    if (text.isEmpty() || !text.front().isLetter())
        return false;
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
              c == QLatin1Char('#')))
            return false;
    }
    return true;
}

// Narrower than isIdentifier: ASCII letters and digits alone pass, so a quote, a space or an
// accented letter is refused, as is empty text.
bool isAlphanumeric(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject *owner)
    : QObject(owner), Database1(new db::Database(this)),
      siLangDispatcher_Main(new i18n::LangDispatcher(this))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1->setObjectName(QStringLiteral("Database1"));
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));

    // A settings file that cannot be read leaves the defaults here; the
    // connection says what is wrong with it when it is made.
    ConnectionSettings settings;
    try {
        settings = ConnectionSettings::load();
    } catch (const base::Error &) {
    }
    Database1->setDatabaseName(QStringLiteral("Data_Base"));
    Database1->setDriverName(settings.driver);
    Database1->setDriverOptions(settings.driverOptions());
    Database1->setParams(defaultParams(settings));
    Database1->setAfterConnect([this](db::Database *sender) { Database1AfterConnect(sender); });

    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library()
{
    // Only drops an adopted handle; a connection made here is closed.
    Database1->close();
    // Another instance may have been put in the global since, so it is cleared only while it still
    // points here.
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
}

QStringList TDataModule_Library::defaultParams(const ConnectionSettings &s)
{
    return {
        QStringLiteral("SERVER NAME=") + s.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + s.userName,
        QStringLiteral("PASSWORD=") + s.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString TDataModule_Library::hostDirectory()
{
    // applicationDirPath needs an application object. Without one, the running program is found
    // through its /proc link, and canonicalPath gives its folder with the links resolved.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void TDataModule_Library::DataModuleCreate(QObject *)
{
    loadControlTexts(hostDirectory());
}

void TDataModule_Library::loadControlTexts(const QString &folder)
{
    i18n::ControlTexts &texts = i18n::ControlTexts::instance();
    if (!texts.load(QDir(folder).filePath(QStringLiteral("traducaodevexpress.ini")))) {
        // A file that is there but unusable is said; the controls keep their
        // own texts.
        if (!texts.errorString().isEmpty())
            qWarning().noquote() << texts.errorString();
        return;
    }
    // Indexes count from 0. The language is chosen before the texts are switched on, so they
    // become active in the right one.
    texts.setLanguageIndex(1);
    texts.setActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::Database *sender)
{
    ConnectionSettings settings;
    // Unlike in the constructor, a failed load stops the work here. It is thrown again as a
    // DbError, so the caller that needed the connection meets a database error.
    try {
        settings = ConnectionSettings::load();
    } catch (const base::Error &e) {
        throw db::DbError::make(e.message());
    }
    // The role and its password enter the statement's text, so they must be
    // what they claim to be: an identifier and a run of letters and digits.
    if (!isIdentifier(settings.role))
        throw db::DbError::make(ConnectionSettings::roleIsNoName());
    if (!isAlphanumeric(settings.rolePassword))
        throw db::DbError::make(ConnectionSettings::rolePasswordIsNotLettersAndDigits());

    // The query wipes its text once done with it; the settings wipe theirs.
    db::Query q(QStringLiteral("Data_Base"));
    // The role comes first so that the calls below run with its privileges.
    q.setSql({QStringLiteral("SET ROLE ") + settings.role + QStringLiteral(" IDENTIFIED BY ") +
              settings.rolePassword});
    q.execSql();

    q.setSql({QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;")});
    q.execSql();

    bool ok = false;
    // Read by the default locale: under a Portuguese one "1,5" gives 1.5. A value that is no
    // number falls back to company 1.
    double empresa = QLocale().toDouble(sender->paramValue(QStringLiteral("DEFAULT COMPANY")), &ok);
    if (!ok)
        empresa = 1;
    q.setSql({QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
}

// Changes the running session only. The parameter list is untouched, so a later connection starts
// again from its DEFAULT COMPANY.
void TDataModule_Library::SetEmpresa(double empresa)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
}

int TDataModule_Library::SincronizaSessao(void *hostHandle)
{
    Database1->closeDataSets();
    Database1->close();
    Database1->setHandle(hostHandle);
    // Runs a query on "Data_Base", so the host's handle must already be in place.
    const QString text = ParametrosSessaoBDE();
    Database1->setHandle(nullptr);
    // Each line ends in CR LF, so "A=1\r\nB=2\r\n" splits into "A=1", "B=2" and an empty piece,
    // which is dropped. No rows at all leave an empty list.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Replaces the whole list: a default from the constructor survives only if the host sent it
    // too.
    Database1->setParams(lines);
    Database1->setHandle(hostHandle);

    bool ok = false;
    const int language = Database1->paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    return ok ? language : 1;
}
