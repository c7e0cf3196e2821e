#pragma once

#include "search/pgstyle.h"
#include "search/wordsearchdialog.h"

#include <QVariant>

class QToolButton;

// The older global search dialog: the dialog of the newer family less a few
// features. Its operator list starts with "Contendo", ROWID columns are
// ordinary columns, a search never closes it, and Enter anywhere in the
// search panel searches.
class TF_PesquisaGlobal2 : public search::WordSearchDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    static QStringList operatorEntries();

    // Positions count from 1. Returns the value of column ResultField of the
    // accepted row, or a null QVariant on Cancel.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);

    void B_PesquisaClick(QObject *sender);
    void Pesquisar1Click(QObject *sender);
    void Localizar1Click(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(int Column);
    void DBGrid1KeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift);

protected:
    QToolButton *B_Pesquisa;
    search::SearchGrid *DBGrid1;

    void FormShow(QObject *sender) override;
    bool controlKeyDown(QObject *control, int &key, Qt::KeyboardModifiers shift) override;
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
