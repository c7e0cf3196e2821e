#pragma once

#include "search/searchdialog.h"

#include <QVariant>
#include <QVariantList>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The oldest search dialog: the caller writes the whole statement into
// Query, with a string parameter named WordSearch for the search word when
// WordSearch is set; a title click sorts by rewriting the statement's text
// (OrdenaGrid). After OK, GetResults reads any column of the accepted row.
class TF_PesquisaGlobal : public search::SearchDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    db::Query *Query;
    int ResultField = 1;
    bool WordSearch = false;

    // Shows the dialog (the show step opens Query); returns the value of
    // column ResultField of the accepted row, or a null QVariant on Cancel.
    QVariant Open();
    // The value stored for column `index` (from 1) of the row accepted by the
    // last OK; a null QVariant outside 1 to the number of stored values.
    QVariant GetResults(int index) const;

    void B_PesquisaClick(QObject *sender);
    void Pesquisar1Click(QObject *sender);
    void Pesquisar2Click(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(int Column);

protected:
    QFrame *Panel1;
    QLabel *Label1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QLineEdit *Word_Search;
    QToolButton *B_Pesquisa;
    search::SearchGrid *DBGrid1;
    QMenu *PopupMenu1;
    QAction *Pesquisar1;
    QAction *OK1;
    QAction *Cancela1;
    QMenu *PopupMenu2;
    QAction *Pesquisar2;

    void FormShow(QObject *sender) override;

private:
    void setSearchParameter();

    QVariantList Results;
};

extern TF_PesquisaGlobal *F_PesquisaGlobal;
