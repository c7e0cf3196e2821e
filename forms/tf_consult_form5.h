#pragma once

#include "forms/tf_single_form5.h"

class PrintDialog;
class TDBGrid;

// The base of consultation windows: adds the search, details, print and chart
// buttons (the last hidden), a printer set-up dialog for derived forms, and
// the sort by a grid's column title.
//
// Only B_Localiza has a handler here: it leaves the focused field (running
// its exit validation) and stops the search when the field refuses. A derived
// form binds its own search handler to B_Localiza and calls this one first,
// and binds b_detalhe, b_imprime and b_grafico as it needs.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *owner = nullptr);
    ~TF_Consult_Form5() override;

    QWidget *ToolButton1;
    SpeedButton *B_Localiza;
    SpeedButton *b_detalhe;
    SpeedButton *b_imprime;
    SpeedButton *b_grafico;
    PrintDialog *PrintDialog1;

    // Clears the form's active control, so the focused control's exit handler
    // runs before the search; ends with the silent abort when it refuses.
    void B_LocalizaClick(QObject *sender);

    // Sorts the query behind `grid` by the field shown in `column`: rewrites
    // the query's ordering (see TitleSort) and opens it again, with the wait
    // cursor showing. An error opening it reaches the caller with the query
    // closed and the new text kept.
    void CliqueTitulo(TDBGrid *grid, int column);
    // Attaches CliqueTitulo to the title clicks of `grid`.
    void connectTitleClick(TDBGrid *grid);

protected:
    TF_Consult_Form5(QWidget *owner, DerivedFormCreate);
};
