#pragma once

#include <QStringList>

// The basis of the report's unit value, as the report form offers it: the
// item index of its radio group, bound unchanged to the report query's
// p_custo.
enum class ValuationBasis
{
    ProductCost = 0,         // "Custo Produto"
    WeightedAverageCost = 1, // "Custo Médio Ponderado"
    StockPriceTable = 2,     // "Tabela Preço Estoque": needs a price table
    LastEntry = 3,           // "Última Entrada"
    QuantitiesOnly = 4,      // "Não Listar": no values at all
};

// Whether `index` is the index of a basis, 0 to 4.
constexpr bool isValuationBasis(int index)
{
    return index >= static_cast<int>(ValuationBasis::ProductCost) &&
           index <= static_cast<int>(ValuationBasis::QuantitiesOnly);
}

// The bases as the report form names them, by index.
inline QStringList valuationBasisNames()
{
    return {QStringLiteral("Custo Produto"), QStringLiteral("Custo Médio Ponderado"),
            QStringLiteral("Tabela Preço Estoque"), QStringLiteral("Última Entrada"),
            QStringLiteral("Não Listar")};
}
