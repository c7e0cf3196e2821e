/*
 * Builds the consultation window on top of TF_Single_Form5 and handles its search click and the
 * sort by column title. The buttons and the print dialog are made in the tagged constructor, which
 * the public one also passes through. A title click goes from the lambda in connectTitleClick
 * through app::guard to CliqueTitulo, which changes the SQL of the grid's own query and opens it
 * again.
 */
#include "forms/tf_consult_form5.h"

#include "app/abort.h"
#include "app/guard.h"
#include "app/waitcursor.h"
#include "db/query.h"
#include "dbgrid_p.h"
#include "forms/exitvalidator.h"
#include "forms/speedbutton.h"
#include "forms/toolbarpanel.h"
#include "formstyle_p.h"
#include "printdialog_p.h"
#include "titlesort_p.h"

TF_Consult_Form5::TF_Consult_Form5(QWidget *owner) : TF_Consult_Form5(owner, DerivedFormCreate())
{
    // Runs once the delegated constructor has made the controls; the tagged constructor leaves
    // this call out.
    FormCreate(this);
}

TF_Consult_Form5::TF_Consult_Form5(QWidget *owner, DerivedFormCreate)
    : TF_Single_Form5(owner, DerivedFormCreate())
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    B_Localiza = Panel_ToolBar->addButton("B_Localiza", QStringLiteral("&Localizar"),
                                          QStringLiteral("Localiza um registro"), "localizar");
    b_detalhe =
        Panel_ToolBar->addButton("b_detalhe", QStringLiteral("&Detalhes"),
                                 QStringLiteral("Exibir detalhes do item selecionado"), "detalhe");
    b_imprime =
        Panel_ToolBar->addButton("b_imprime", QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir os dados da consulta"), "imprime");
    b_grafico = Panel_ToolBar->addButton("b_grafico", QStringLiteral("&Gráfico"),
                                         QStringLiteral("Exibir o gráfico da consulta"), "grafico");
    b_grafico->setVisible(false);
    B_Localiza->setOnClick(this, &TF_Consult_Form5::B_LocalizaClick);

    PrintDialog1 = new PrintDialog(this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

void TF_Consult_Form5::B_LocalizaClick(QObject *sender)
{
    Q_UNUSED(sender);
    if (!exitValidator()->leaveActiveControl())
        app::abort();
}

void TF_Consult_Form5::CliqueTitulo(TDBGrid *grid, int column)
{
    const app::WaitCursor wait;
    db::Query *query = grid->dataSource();
    if (!query)
        return;
    const QString name = grid->fieldName(column);
    // The new text is derived from the query's current SQL, so a later click starts from SQL that
    // already carries the earlier ordering.
    query->setSql(TitleSort::orderedBy(query->sql(), name));
    query->open();
}

void TF_Consult_Form5::connectTitleClick(TDBGrid *grid)
{
    // Call this once per grid: each call adds another connection, and a second one would sort
    // twice per click.
    connect(grid, &TDBGrid::titleClick, this,
            [this, grid](int column) { app::guard(grid, [&] { CliqueTitulo(grid, column); }); });
}
