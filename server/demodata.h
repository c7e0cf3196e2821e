#pragma once

#include <QtGlobal>

#include <sqlite3.h>

// Demo data of a meat-processing plant for the server tables. The data depend
// only on the options: one seed gives the same rows byte for byte; the seed
// drives box weights, filler boxes and values, never the cases listed here.
//
// Companies (KORVA_FIS__EMPRESA)
//   1 "Frigorífico São Tomé Ltda"  default stock price table 11 (number 100)
//   2 "Indústria de Alimentos Serra Azul Ltda"  no KORVA_VEN__PARAMETROS row
//
// Warehouses (KORVA_MAT__ALMOXARIFADO): 1 "Câmara Fria 01 - Resfriados" and
// 2 "Câmara 02 - Congelados" of company 1, 3 "Câmara Fria Filial" of company 2,
// 4 "Câmara de Estocagem Central" of company 1 (the large inventory).
//
// Price tables (KORVA_VEN__TABELA_PRECO, sequential / number): 11 / 100
// "TABELA ESTOQUE MATRIZ", 12 / 110 "TABELA ATACADO MATRIZ", 13 / 90
// "TABELA ESTOQUE 2023" cancelled, 14 / 200 "TABELA VAREJO FILIAL".
//
// Products (KORVA_VEN__PRODUTO): sequential 1-10 beef, 11-16 pork, 17-24
// poultry; product code 1000 + sequential, material 50000 + sequential. Every
// product has records for the four value routines except 7 ("ACÉM BOVINO
// CONGELADO"), for which they all return NULL.
//
// Inventories (KORVA_PCP__INVENTARIO); inventory product ids are
// inventory * 10000 + position, box ids and box numbers are unique overall.
//   1  warehouse 1, situation 2, base date 2024-03-10 18:00:00, count
//      2024-03-11 06:00 to 17:30. M cut-off 2024-03-10 23:59:58.
//      10001 PICANHA    M boxes labelled 23:59:58 (counts) and 23:59:59 (not)
//      10002 ALCATRA    A boxes that left at 18:00:00 (not), 18:00:01 (counts),
//                       2024-03-11 08:00 (counts, also in the balance), and one
//                       that never left (not)
//      10003 CONTRAFILÉ boxes in stock that were not counted
//      10004 MAMINHA    only in the balance: nothing counted
//      10005 FRALDINHA  its boxes in stock carry the label text
//                       "FRALDINHA BOV. RESF. (ETIQUETA ANTIGA)": the balance
//                       row's description differs from the product's
//      10006 CUPIM      only in the count: its counted boxes are stock of
//                       warehouse 2
//      10007 ACÉM       no cost, price or entry: the value routines give NULL
//      10008 MÚSCULO    one counted box with reading code 'X' (never counts)
//      10009-10012      ordinary products (PATINHO, LOMBO, COSTELINHA, PEITO)
//   2  warehouse 2, situation 1, no base date, count 2024-03-14 07:00 to
//      2024-03-15 16:30. M boxes labelled 2024-03-14 23:59:59 count, one
//      labelled 2024-03-15 00:00:00 does not; A boxes never count.
//      20001-20006: products 12, 13, 17, 18, 19, 20
//   3  warehouse 1, situation 0, neither base date nor end of count (nor
//      start): no counted box takes part. 30001-30003: products 1, 2, 11
//   4  warehouse 3 (company 2), situation 2, base date 2024-03-20 00:00:00,
//      count 2024-03-21 07:00 to 12:00. 40001-40004: products 11, 14, 17, 22
//   5  Large and huge plants only: warehouse 4, situation 2, base date
//      2024-05-31, count 2024-06-01 06:00 to 20:00. Large: 5,000 products
//      (sequential 10001-15000), 100 counted boxes each (500,000); huge: ten
//      times that (50,000 products, 5,000,000 boxes); or the numbers given.
//      Product k (from 1) is sequential 10000 + k with inventory product id
//      50000 + k; its description numbers it with zeros in front, as wide as
//      the largest number and at least four digits wide. About
//      1% of the counted boxes are M boxes labelled after the cut-off and 1%
//      A boxes that left after the base date; 2 more boxes per product are in
//      stock but not counted. Counted boxes given in all spread evenly: product
//      k gets boxes * k / products - boxes * (k - 1) / products (whole parts).
//
// Fiscal documents with posting inconsistencies (KORVA_FIS__DOCUMENTO_PENDENCIA,
// for KORVA_FIS.PKG_CONTABILIZACAO.CONTABILIZA_DOCUMENTO): company 1 document
// "000123" has 5 (two dates, three kinds, one description longer than 250
// characters), "000124" has 1; "000125" has none and posts. Company 2
// document "7001" has 2.
//
// No role password is stored: the configured one is set with
// server::setRolePassword.
namespace server {

enum class DemoSize
{
    Small,
    Large,
    Huge
};

struct DemoOptions
{
    DemoSize size = DemoSize::Small;
    quint64 seed = 1;
    // The plant of inventory 5 by numbers, in place of the size's: products,
    // and counted boxes either per product or in all (not both). Zero takes
    // the size's figure; a small plant given products gets inventory 5 too,
    // with 100 boxes per product unless told.
    int products = 0;
    int boxesPerProduct = 0;
    qint64 boxes = 0;
};

// Inventory 5 as the options make it; products is 0 without it.
struct DemoPlant
{
    int products = 0;
    qint64 boxes = 0; // counted boxes in all
};
// Throws std::invalid_argument for numbers out of range (products from 1 to
// 1,000,000; boxes from 0 to 100,000,000; per product and in all together).
DemoPlant demoPlant(const DemoOptions &opt);

// Creates the schema where missing and writes the demo rows in one
// transaction. The database must not hold demo rows already. Throws
// std::runtime_error on failure, leaving the database as it was.
void generateDemo(sqlite3 *db, const DemoOptions &opt);

} // namespace server
