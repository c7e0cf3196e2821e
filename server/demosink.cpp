/*
 * Describes the tables that the demo rows go to: for each one its full name and its columns in the
 * order in which the generator passes the values. demoTableInfo turns a DemoTable into its entry
 * by position. A change to a column list therefore has to go together with the matching calls in
 * demogenerator.cpp, as values and columns are paired by order alone.
 */
#include "demosink_p.h"

namespace server {

namespace {

// clang-format off
constexpr DemoColumn kEmpresa[] = {
    {"CODIGO_EMPRESA", false}, {"RAZAO_SOCIAL", false}, {"NOME_FANTASIA", false},
    {"CNPJ", false}};
constexpr DemoColumn kAlmoxarifado[] = {
    {"CODIGO_ALMOXARIFADO", false}, {"NOME", false}, {"CODIGO_EMPRESA", false}};
constexpr DemoColumn kProduto[] = {
    {"SEQUENCIAL_PRODUTO", false}, {"CODIGO_PRODUTO", false}, {"CODIGO_MATERIAL", false},
    {"DESCRICAO", false}, {"UNIDADE", false}, {"ESPECIE", false}};
constexpr DemoColumn kTabelaPreco[] = {
    {"SEQUENCIAL_TABELA_PRECO", false}, {"NUMERO_TABELA", false}, {"DESCRICAO", false},
    {"CANCELADO", false}, {"CODIGO_EMPRESA", false}};
// The flag is true for the columns that receive a day number, here the start and end of validity,
// and false for plain numbers and texts. The end date may be empty for an open period, and so may
// the adjustment.
constexpr DemoColumn kTabelaPrecoItem[] = {
    {"SEQUENCIAL_TABELA_PRECO", false}, {"SEQUENCIAL_PRODUTO", false},
    {"DATA_INICIO_VIGENCIA", true}, {"DATA_FIM_VIGENCIA", true}, {"PRECO", false},
    {"PERCENTUAL_AJUSTE", false}};
constexpr DemoColumn kParametros[] = {
    {"CODIGO_EMPRESA", false}, {"TABELA_PRECO_ESTOQUE", false}};
// Four of the nine columns are dates. Inventory 3 leaves three of them empty, so just DATA is
// filled in every row.
constexpr DemoColumn kInventario[] = {
    {"ID_INVENTARIO", false}, {"DATA", true}, {"DATA_INICIO_CONTAGEM", true},
    {"DATA_FIM_CONTAGEM", true}, {"DATA_BASE_ESTOQUE", true}, {"SITUACAO", false},
    {"CODIGO_ALMOXARIFADO", false}, {"DESCRICAO", false}, {"USUARIO", false}};
constexpr DemoColumn kInventarioProduto[] = {
    {"ID_INVENTARIO_PRODUTO", false}, {"ID_INVENTARIO", false}, {"SEQUENCIAL_PRODUTO", false}};
// The departure date and the label text are empty for most boxes; the departure is empty while a
// box is in stock.
constexpr DemoColumn kLoteEntrada[] = {
    {"ID_LOTE_ENTRADA", false}, {"NUMERO_CAIXA", false}, {"SEQUENCIAL_PRODUTO", false},
    {"CODIGO_ALMOXARIFADO", false}, {"PESO", false}, {"DATA_ETIQUETA", true},
    {"DATA_MOVIMENTACAO_SAIDA", true}, {"DESCRICAO_ETIQUETA", false}};
constexpr DemoColumn kInventarioContagem[] = {
    {"ID_INVENTARIO_CONTAGEM", false}, {"ID_INVENTARIO_PRODUTO", false},
    {"ID_LOTE_ENTRADA", false}, {"LEITURA", false}, {"DATA_LEITURA", true}, {"USUARIO", false}};
constexpr DemoColumn kCustoProduto[] = {
    {"SEQUENCIAL_PRODUTO", false}, {"CODIGO_ALMOXARIFADO", false}, {"DATA", true},
    {"CUSTO_UNITARIO", false}};
constexpr DemoColumn kCustoMedioHistorico[] = {
    {"CODIGO_MATERIAL", false}, {"CODIGO_EMPRESA", false}, {"DATA", true},
    {"CUSTO_MEDIO", false}};
constexpr DemoColumn kEntradaMaterial[] = {
    {"ID_ENTRADA", false}, {"CODIGO_EMPRESA", false}, {"CODIGO_ALMOXARIFADO", false},
    {"CODIGO_MATERIAL", false}, {"DATA_ENTRADA", true}, {"QUANTIDADE", false},
    {"VALOR_UNITARIO", false}, {"DOCUMENTO", false}};
constexpr DemoColumn kDocumentoPendencia[] = {
    {"CODIGO_EMPRESA", false}, {"DOCUMENTO", false}, {"SEQUENCIA", false}, {"DATA", true},
    {"CHAVE", false}, {"ESPECIE", false}, {"DESCRICAO_ERRO", false}};

// Must follow the order of the DemoTable enumerators, since their value is the index. Two swapped
// lines would still compile and send rows to the wrong table.
const DemoTableInfo kTables[kDemoTableCount] = {
    {"KORVA_FIS.EMPRESA", kEmpresa},
    {"KORVA_MAT.ALMOXARIFADO", kAlmoxarifado},
    {"KORVA_VEN.PRODUTO", kProduto},
    {"KORVA_VEN.TABELA_PRECO", kTabelaPreco},
    {"KORVA_VEN.TABELA_PRECO_ITEM", kTabelaPrecoItem},
    {"KORVA_VEN.PARAMETROS", kParametros},
    {"KORVA_PCP.INVENTARIO", kInventario},
    {"KORVA_PCP.INVENTARIO_PRODUTO", kInventarioProduto},
    {"KORVA_PCP.LOTE_ENTRADA", kLoteEntrada},
    {"KORVA_PCP.INVENTARIO_CONTAGEM", kInventarioContagem},
    {"KORVA_PCP.CUSTO_PRODUTO", kCustoProduto},
    {"KORVA_MAT.CUSTO_MEDIO_HISTORICO", kCustoMedioHistorico},
    {"KORVA_MAT.ENTRADA_MATERIAL", kEntradaMaterial},
    {"KORVA_FIS.DOCUMENTO_PENDENCIA", kDocumentoPendencia},
};
// clang-format on

} // namespace

// The reference points into a static table and stays valid for the whole run. The index is not
// checked, so the argument must be a real enumerator.
const DemoTableInfo &demoTableInfo(DemoTable table)
{
    return kTables[int(table)];
}

} // namespace server
