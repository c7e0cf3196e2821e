#pragma once

#include "search/pgstyle.h"

#include <QString>
#include <QVariant>

// What a caller fills in before each call of the multi-selection search
// dialog; the dialog resets it after every call.
struct TParametrosPesquisa
{
    QString Sql;
    // Position from 1 of the column whose text is returned; in multi-selection
    // mode counted over the columns after SEL.
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    // Name of the 0/1 flag column (1 = active); empty for none.
    QString nomeCampoAtivo;
    // Not consulted: the dialog always offers the word search.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};
