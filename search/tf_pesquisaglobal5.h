#pragma once

#include "search/pgstyle.h"
#include "search/wordsearchdialog.h"

#include <QVariant>

class QToolButton;

// The global search dialog: the user picks one row of the caller's SELECT
// statement, optionally narrowing the rows first by a word compared with a
// chosen column. One shared instance serves every call.
class TF_PesquisaGlobal5 : public search::WordSearchDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // Positions count from 1 over all the statement's columns, a ROWID column
    // included. Returns the value of column ResultField of the accepted row
    // with the column's own type, or a null QVariant on Cancel. A failure to
    // open the statement leaves before the dialog shows.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField);

    void B_LocalizaClick(QObject *sender);
    void Word_SearchChange(QObject *sender);
    void Word_SearchKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(int Column);
    void QueryAfterOpen(QObject *sender);
    void Pesquisar1Click(QObject *sender);
    void Localizar1Click(QObject *sender);

protected:
    QToolButton *B_Localiza;
    search::SearchGrid *DBGrid1;

    void FormShow(QObject *sender) override;
    bool controlKeyDown(QObject *control, int &key, Qt::KeyboardModifiers shift) override;
};

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
