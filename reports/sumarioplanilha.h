#pragma once

#include "reports/valuationbasis.h"

#include <QString>

class SumarioInventarioRelatorio;

// The physical inventory summary as a workbook, from the run the report
// class has open (abreInventario is not needed; abreRelatorio is): sheet
// "Sumário" with the page header's facts above one row per printed line, in
// the printed layout's columns, captions and display formats, the summary as
// SUM formulas; "Caixas" with every counted box when box details are asked
// for; "Divergências" with the products by the size of their divergence, its
// share and the cumulative share, and their Pareto charts. Written in flat
// memory; the file appears only when complete.
class SumarioPlanilha
{
public:
    struct Pedido
    {
        ValuationBasis custo = ValuationBasis::QuantitiesOnly;
        QString tabelaPreco; // the table's number as typed; empty for none
        bool caixas = false;
    };

    // How many products the charts show.
    static constexpr int ProdutosNoGrafico = 20;
    // The rows a sheet holds; the boxes past them go on "Caixas 2", ...
    static constexpr int LinhasPorPlanilha = 1048576;

    // Throws xlsx::Error when the file cannot be written, db::DbError when
    // the boxes cannot be read.
    static void grava(SumarioInventarioRelatorio &relatorio, const Pedido &pedido,
                      const QString &path);
};
