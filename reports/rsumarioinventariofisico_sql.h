#pragma once

#include <QStringList>

// SQL texts of the physical inventory summary, in the server's dialect.
QStringList sqlRelatorio();  // Q_Relatorio: :ID_INVENTARIO, :p_custo, :p_tabela_preco_estoque
QStringList sqlInventario(); // Q_Inventario: :id_inventario
QStringList sqlCaixas();     // Q_Caixas: :ID_INVENTARIO_PRODUTO
