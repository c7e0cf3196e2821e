#pragma once

#include <QObject>
#include <QStringList>

struct ConnectionSettings;

namespace db {
class Database;
}
namespace i18n {
class LangDispatcher;
}

// The library's shared data module: its one database "Data_Base" and the
// language dispatcher the print forms link to by name.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *owner = nullptr);
    ~TDataModule_Library() override;

    db::Database *Database1;
    i18n::LangDispatcher *siLangDispatcher_Main;

    void DataModuleCreate(QObject *sender);
    void Database1AfterConnect(db::Database *sender);
    void SetEmpresa(double empresa);

    // The database side of synchronising with the host: closes every data set
    // and the database, adopts the host's handle, takes over the session
    // parameter rows, drops the handle, makes those rows the parameter list,
    // adopts the handle again, and returns the language the rows ask for
    // ("LANGUAGE"; 1 when missing or not an integer, passed on unchecked).
    int SincronizaSessao(void *hostHandle);

    // The parameter list the database starts with, from the settings.
    static QStringList defaultParams(const ConnectionSettings &settings);
    // Folder where the host's translation file is looked for.
    static QString hostDirectory();
    // Loads the translation file of the controls from `folder`, when there is
    // one, and selects its second language (DataModuleCreate does this for
    // the host's folder). A file that is there but unusable is said.
    static void loadControlTexts(const QString &folder);
};

// The instance created at library load, named after its component name.
extern TDataModule_Library *DataModule_Library;
