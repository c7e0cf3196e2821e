#pragma once

#include "search/tparametrospesquisa.h"
#include "search/wordsearchdialog.h"

#include <QColor>
#include <QStringList>
#include <optional>

class QCheckBox;
class QPainter;
class QStyleOptionViewItem;
class QToolButton;

// The search dialog for report filters: it returns the texts of one column of
// several rows at once, ticked in a check-box column, and can narrow the rows
// to active or inactive records through a 0/1 flag column. The caller fills
// parametrosPesquisa before each call.
class TF_PesquisaGlobal5Report : public search::WordSearchDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    // Returns the texts of the result column of the chosen rows (a null value
    // gives an empty text), or no list on Cancel and when the call fails
    // (statement not opened, more columns than the grid holds); the
    // parameters are reset in every case.
    std::optional<QStringList> Open();
    void LimpaParametros();

    // The grid's designed columns: the check box, nine data columns and the
    // hidden flag column.
    static constexpr int grdColunSelecionado = 0;
    static constexpr int grdAtivo = 10;
    static constexpr int viewColumns = 11;

    struct CellColours
    {
        QColor text;
        QColor fill;
    };
    // The colours of a data cell: the selected row white on navy; other rows
    // red when the flag panel shows and the row's flag text is not "1".
    static CellColours cellColours(bool selectedRow, bool flagShown, const QString &flagText);

    void FormCreate(QObject *sender);
    void FormCloseQuery(QObject *sender, bool &CanClose);
    void B_LocalizaClick(QObject *sender);
    void Pesquisar1Click(QObject *sender);
    void Localizar1Click(QObject *sender);
    void Word_SearchKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift);
    void Word_SearchChange(QObject *sender);
    void chkAtivosClick(QObject *sender);
    void chkInativosClick(QObject *sender);
    void cxGrid1DBTableView1DblClick(QObject *sender);
    void b_SelecionarTodosClick(QObject *sender);
    void b_DesmarcarTodosClick(QObject *sender);
    void b_InverterSelecaoClick(QObject *sender);
    void cxGrid1DBTableView1CustomDrawCell(QObject *Sender, QPainter *ACanvas,
                                           QStyleOptionViewItem &AViewInfo,
                                           const QModelIndex &index);

    void done(int result) override;

protected:
    QToolButton *B_Localiza;
    QFrame *pnlAtivo;
    QCheckBox *chkAtivos;
    QCheckBox *chkInativos;
    QFrame *pnlMultiplasSelecao;
    QToolButton *b_SelecionarTodos;
    QToolButton *b_DesmarcarTodos;
    QToolButton *b_InverterSelecao;
    QFrame *cxGrid1;
    search::SearchGrid *cxGrid1DBTableView1;

    void FormShow(QObject *sender) override;
    bool controlKeyDown(QObject *control, int &key, Qt::KeyboardModifiers shift) override;

private:
    void MontaConsulta();
    QStringList baseText() const;
    void runSearch(bool acceptSingleRow);
    enum class Tick
    {
        All,
        None,
        Invert
    };
    void tickRows(Tick how);
    bool flagShown() const;

    int m_flagColumn = -1; // query column of the flag, -1 when none
};

extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
