/*
 * Checks the translation of server-dialect SQL for three targets: SQLite, PostgreSQL and a
 * pass-through that keeps the text. Tables of source and expected texts drive most tests, and
 * several tables are reused for another target, so one row may be checked in more than one way.
 * The library's own texts are also prepared and stepped on a stub SQLite database whose tables are
 * empty and whose routines return NULL; this shows that the output parses and its names resolve,
 * not that it computes the right values. The last tests bound nesting depth, length and
 * translation time.
 */
#include "db/dberror.h"
#include "db/oracletranslator.h"
#include "db/passthroughdialect.h"
#include "db/postgresdialect.h"
#include "db/sqlitedialect.h"

#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

#include <ctime>
#include <memory>

using db::OracleTranslator;

namespace {

// White space collapsed and dropped next to brackets, commas and dots, so that
// expectations need not copy the translator's spacing.
QString normalised(const QString &sql)
{
    // After simplified() at most one blank stands next to a mark, so one replacement on either
    // side is enough: `NVL (X , NULL)` becomes `NVL(X,NULL)`. White space inside string literals
    // is collapsed too, so a difference there goes unseen.
    QString out = sql.simplified();
    for (const char *mark : {"(", ")", ",", "."}) {
        const QString m = QLatin1String(mark);
        out.replace(u' ' + m, m);
        out.replace(m + u' ', m);
    }
    return out;
}

// These live as long as the program, so a translator made from one of them cannot outlast its
// dialect.
const db::SqliteDialect sqlite;
const db::PassThroughDialect passThrough;

// A qualified name counts as a schema object only when its first part is in this list. The entries
// are in upper case, the form to which unquoted words fold.
const QStringList serverSchemas{u"KORVA"_qs, u"KORVA_FIS"_qs, u"KORVA_MAT"_qs, u"KORVA_PCP"_qs,
                                u"KORVA_VEN"_qs};

// The callback receives a table's joined upper-case name and says whether such a table exists. It
// gives the translator the means to read `korva_pcp.inventario.id_inventario` as a column of a
// table, when a packaged routine has the same three-part shape. A test that names a column this
// way needs its table here.
OracleTranslator translator(const db::Dialect &dialect = sqlite)
{
    return OracleTranslator(dialect, serverSchemas, [](const QString &table) {
        return table == QLatin1String("KORVA_PCP__INVENTARIO");
    });
}

// Translates for SQLite and normalises the results, so a text compared with them must have no
// blanks next to brackets, commas or dots.
QStringList translatedStatements(const QString &sql)
{
    QStringList out;
    for (const auto &statement : translator().translate(sql).statements)
        out << normalised(statement.sql);
    return out;
}

// The most demanding text of the set: nested in-line views, a UNION ALL, a table function with a
// blank before its last dot, and packaged functions inside CASE. `:p_custo` occurs four times and
// `:id_inventario` twice, yet three parameters must come out. The spelling `valor_total_oontagem`
// is part of the data, since the column test expects it unchanged.
const QString reportQuery = QStringLiteral(R"(select z.*
      ,z.saldo_anterior_kg * z.valor_unitario valor_total_anterior
      ,z.contagem_kg * z.valor_unitario valor_total_oontagem
      ,z.divergencia_kg * z.valor_unitario valor_total_divergencia
  from (
select t.*
      ,round(nvl((CASE
         WHEN (:p_custo = 0) THEN
          korva_pcp.pkg_custo_produto.custo_produto(t.sequencial_produto, nvl(data_base_estoque,data_fim_contagem), t.codigo_almoxarifado)
         WHEN (:p_custo = 1) THEN
          korva_mat.custo_medio(t.codigo_material, nvl(data_base_estoque,data_fim_contagem), t.codigo_empresa)
         WHEN (:p_custo = 2) THEN
          korva_ven.pkg_ajuste_preco_item.preco_calculado_data(:p_tabela_preco_estoque, t.sequencial_produto, nvl(data_base_estoque,data_fim_contagem))
         WHEN (:p_custo = 3) THEN
          korva_mat.f_valor_ultima_entrada(t.codigo_material, nvl(data_base_estoque,data_fim_contagem), t.codigo_empresa, t.codigo_almoxarifado)
          else 0
       END), 0), 6) valor_unitario
  from (
SELECT USER USUARIO,
       Z.ID_INVENTARIO,
       I.DATA,
       I.DATA_INICIO_CONTAGEM,
       I.DATA_FIM_CONTAGEM,
       i.codigo_almoxarifado,
       a.codigo_empresa,
       DECODE(I.SITUACAO, 0, 'Pendente', 1, 'Iniciado', 2, 'Finalizado') DESCRICAO_SITUACAO,
       I.CODIGO_ALMOXARIFADO || ' - ' || A.NOME ALMOXARIFADO,
       Z.ID_INVENTARIO_PRODUTO,
       Z.CODIGO_PRODUTO,
       z.codigo_Material,
       z.sequencial_produto,
       Z.DESCRICAO,
       SUM(Z.QUANTIDADE_ANTERIOR) SALDO_ANTERIOR_KG,
       SUM(Z.QUANTIDADE2_ANTERIOR) SALDO_ANTERIOR_UN,
       SUM(Z.QUANTIDADE_CONTAGEM) CONTAGEM_KG,
       SUM(Z.QUANTIDADE2_CONTAGEM) CONTAGEM_UN,

       SUM(Z.QUANTIDADE_CONTAGEM)  - SUM(Z.QUANTIDADE_ANTERIOR) DIVERGENCIA_KG,
       SUM(Z.QUANTIDADE2_CONTAGEM) - SUM(Z.QUANTIDADE2_ANTERIOR) DIVERGENCIA_UN,
       DECODE(I.DATA_BASE_ESTOQUE,NULL,DECODE(I.DATA_FIM_CONTAGEM,NULL,SYSDATE,I.DATA_FIM_CONTAGEM), DECODE(I.DATA_BASE_ESTOQUE,NULL,I.DATA_FIM_CONTAGEM - 1,trunc(i.data_base_estoque)+ 0.99998)) DATA_SALDO_ANTERIOR,
       I.DATA_BASE_ESTOQUE
  FROM (SELECT T.ID_INVENTARIO,
               T.ID_INVENTARIO_PRODUTO,
               T.CODIGO_PRODUTO,
               t.codigo_material,
               t.sequencial_produto,
               T.DESCRICAO,
               SUM(T.QUANTIDADE) QUANTIDADE_ANTERIOR,
               SUM(T.QUANTIDADE2) QUANTIDADE2_ANTERIOR,
               0 QUANTIDADE_CONTAGEM,
               0 QUANTIDADE2_CONTAGEM
          FROM (select ppl.id_inventario
                      ,ppl.id_inventario_produto
                      ,ppl.codigo_produto
                      ,ppl.codigo_material
                      ,ppl.sequencial_produto
                      ,ppl.descricao_produto descricao
                      ,ppl.peso_estoque quantidade
                      ,ppl.quantidade_estoque quantidade2
                  from table(korva_pcp.pkg_inventario .PPL_SALDO_ANTERIOR(:id_inventario,0)) ppl
          ) T
         GROUP BY T.ID_INVENTARIO,
                  T.ID_INVENTARIO_PRODUTO,
                  T.CODIGO_PRODUTO,
                  t.codigo_material,
                  t.sequencial_produto,
                  T.DESCRICAO
        UNION ALL

         select ip.id_inventario
               ,ip.id_inventario_produto
               ,p.codigo_produto
               ,p.codigo_material
               ,p.sequencial_produto
               ,p.descricao
               ,0 QUANTIDADE_ANTERIOR
               ,0 QUANTIDADE2_ANTERIOR
               ,sum(l.peso) QUANTIDADE_CONTAGEM
               ,count(*) QUANTIDADE2_CONTAGEM
          from korva_pcp.lote_entrada l
              ,korva_pcp.inventario_contagem ic
              ,korva_pcp.inventario_produto ip
              ,korva_pcp.inventario i
              ,korva_ven.produto p
         where l.id_lote_entrada = ic.id_lote_entrada
           and ic.id_inventario_produto = ip.id_inventario_produto
           and i.id_inventario = ip.id_inventario
           and p.sequencial_produto = l.sequencial_produto
           and ip.id_inventario = :id_inventario
           and (((ic.leitura = 'M')and (l.data_etiqueta <= nvl(trunc(i.data_base_estoque)+ 0.99998,(trunc(i.data_fim_contagem) + 0.99999)-1) )) or ((ic.leitura = 'A') and (l.data_movimentacao_saida > i.data_base_estoque)))
         group by ip.id_inventario
               ,ip.id_inventario_produto
               ,p.codigo_produto
               ,p.codigo_material
               ,p.sequencial_produto
               ,p.descricao    ) Z,
       KORVA_PCP.INVENTARIO I,
       KORVA_MAT.ALMOXARIFADO A
 WHERE Z.ID_INVENTARIO = I.ID_INVENTARIO
   AND I.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO
 GROUP BY Z.ID_INVENTARIO,
          Z.ID_INVENTARIO_PRODUTO,
          Z.CODIGO_PRODUTO,
          z.codigo_material,
          z.sequencial_produto,
          Z.DESCRICAO,
          I.DATA,
          I.DATA_INICIO_CONTAGEM,
          I.DATA_FIM_CONTAGEM,
          I.SITUACAO,
          I.CODIGO_ALMOXARIFADO,
          a.codigo_empresa,
          A.NOME,
          I.DATA_BASE_ESTOQUE
 )t )z order by descricao)");

// --- a stub server database: the tables and routines the texts name ----------

void nullFunction(sqlite3_context *context, int, sqlite3_value **)
{
    // One body serves the scalar stubs. NULL is enough because the tests check that statements
    // compile and step, not what they return.
    sqlite3_result_null(context);
}

// The previous balance function as an eponymous table-valued function with no rows.
struct StubCursor : sqlite3_vtab_cursor
{
};

// The eight visible columns are the ones the report query may read from the function. The two
// HIDDEN ones after them receive the call's arguments, which is how SQLite passes arguments to a
// table-valued function; their indices, 8 and 9, are what stubBestIndex() looks for.
int stubConnect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **table, char **)
{
    const int rc = sqlite3_declare_vtab(
        db, "CREATE TABLE x(ID_INVENTARIO, ID_INVENTARIO_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL,"
            " SEQUENCIAL_PRODUTO, DESCRICAO_PRODUTO, PESO_ESTOQUE, QUANTIDADE_ESTOQUE,"
            " P_ID HIDDEN, P_MODO HIDDEN)");
    // Nothing has been allocated at this point, so returning early leaves nothing to free.
    if (rc != SQLITE_OK)
        return rc;
    *table = new sqlite3_vtab{};
    return SQLITE_OK;
}

int stubDisconnect(sqlite3_vtab *table)
{
    // Releases the table allocated in stubConnect().
    delete table;
    return SQLITE_OK;
}

int stubBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    // argvIndex counts from 1, since 0 means that the value is not passed on; hence the increment
    // before the assignment.
    int argument = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        // SQLite presents call arguments as constraints on the hidden columns. For a call with
        // `(?1, 0)` the usable constraints on columns 8 and 9 get argument numbers 1 and 2;
        // constraints on visible columns are left for SQLite to check itself.
        if (info->aConstraint[i].usable && info->aConstraint[i].iColumn >= 8)
            info->aConstraintUsage[i].argvIndex = ++argument;
    }
    return SQLITE_OK;
}

// SQLite fills in the base part of the cursor after this returns, and stubClose() frees it.
int stubOpen(sqlite3_vtab *, sqlite3_vtab_cursor **cursor)
{
    *cursor = new StubCursor{};
    return SQLITE_OK;
}

int stubClose(sqlite3_vtab_cursor *cursor)
{
    // Cast back to the type that stubOpen() allocated, because the base struct has no virtual
    // destructor.
    delete static_cast<StubCursor *>(cursor);
    return SQLITE_OK;
}

int stubFilter(sqlite3_vtab_cursor *, int, const char *, int, sqlite3_value **)
{
    // The arguments are ignored: there is no row to select.
    return SQLITE_OK;
}

int stubNext(sqlite3_vtab_cursor *)
{
    return SQLITE_OK;
}

int stubEof(sqlite3_vtab_cursor *)
{
    // At the end from the start, so a scan yields no rows and SQLite has no reason to step the
    // cursor or read a column or rowid from it. Those callbacks exist to complete the module.
    return 1;
}

int stubColumn(sqlite3_vtab_cursor *, sqlite3_context *context, int)
{
    sqlite3_result_null(context);
    return SQLITE_OK;
}

int stubRowid(sqlite3_vtab_cursor *, sqlite3_int64 *rowid)
{
    *rowid = 0;
    return SQLITE_OK;
}

// xCreate stays null through the zero initialisation. SQLite takes such a module as eponymous
// only: its name can be used in FROM straight away, with no CREATE VIRTUAL TABLE, which is how the
// translated text calls it.
sqlite3_module stubModule()
{
    sqlite3_module module{};
    module.xConnect = stubConnect;
    module.xBestIndex = stubBestIndex;
    module.xDisconnect = stubDisconnect;
    module.xOpen = stubOpen;
    module.xClose = stubClose;
    module.xFilter = stubFilter;
    module.xNext = stubNext;
    module.xEof = stubEof;
    module.xColumn = stubColumn;
    module.xRowid = stubRowid;
    return module;
}

struct DatabaseCloser
{
    // sqlite3_close() refuses to close while statements are still open. A test therefore declares
    // its Database before its Prepared objects, so that the statements are finalised first.
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

Database stubDatabase()
{
    sqlite3 *raw = nullptr;
    sqlite3_open(":memory:", &raw);
    Database db(raw);
    // The tables carry the joined names that the SQLite translation writes and only some columns.
    // A library text that names another table or column needs it added here, or its preparation
    // fails.
    const char *schema = R"(
        CREATE TABLE KORVA_PCP__INVENTARIO(ID_INVENTARIO NUMBER, DATA DATE, DATA_INICIO_CONTAGEM DATE,
            DATA_FIM_CONTAGEM DATE, DATA_BASE_ESTOQUE DATE, SITUACAO NUMBER,
            CODIGO_ALMOXARIFADO NUMBER);
        CREATE TABLE KORVA_PCP__INVENTARIO_PRODUTO(ID_INVENTARIO_PRODUTO NUMBER, ID_INVENTARIO NUMBER);
        CREATE TABLE KORVA_PCP__INVENTARIO_CONTAGEM(ID_INVENTARIO_PRODUTO NUMBER,
            ID_LOTE_ENTRADA NUMBER, LEITURA TEXT);
        CREATE TABLE KORVA_PCP__LOTE_ENTRADA(ID_LOTE_ENTRADA NUMBER, NUMERO_CAIXA NUMBER, PESO NUMBER,
            SEQUENCIAL_PRODUTO NUMBER, DATA_ETIQUETA DATE, DATA_MOVIMENTACAO_SAIDA DATE);
        CREATE TABLE KORVA_VEN__PRODUTO(SEQUENCIAL_PRODUTO NUMBER, CODIGO_PRODUTO TEXT,
            CODIGO_MATERIAL NUMBER, DESCRICAO TEXT);
        CREATE TABLE KORVA_VEN__TABELA_PRECO(SEQUENCIAL_TABELA_PRECO NUMBER, NUMERO_TABELA NUMBER,
            DESCRICAO TEXT, CANCELADO NUMBER);
        CREATE TABLE KORVA_MAT__ALMOXARIFADO(CODIGO_ALMOXARIFADO NUMBER, NOME TEXT,
            CODIGO_EMPRESA NUMBER);
        CREATE TABLE KORVA_FIS__EMPRESA(CODIGO_EMPRESA NUMBER, RAZAO_SOCIAL TEXT);
        CREATE TABLE KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO(DATA DATE, ESPECIE TEXT,
            DESCRICAO_ERRO TEXT);
        CREATE TEMP TABLE KORVA__KORVA_SESSION(NAME TEXT, N_VALUE NUMBER, VALUE TEXT);
    )";
    // Ends the whole run at once, because without the schema the later tests would fail for a
    // reason that has nothing to do with translation.
    if (sqlite3_exec(db.get(), schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("stub schema: %s", sqlite3_errmsg(db.get()));
    // Both the helpers that the translator writes itself and the server's routines are listed. A
    // new routine in a library text needs an entry here, otherwise SQLite reports that there is no
    // such function.
    for (const char *name : {"ORA_CONCAT",
                             "ORA_SYSDATE",
                             "ORA_USER",
                             "ORA_SET_ROLE",
                             "DECODE",
                             "NVL",
                             "TRUNC",
                             "ORA_ADD",
                             "ORA_SUB",
                             "ORA_MUL",
                             "ORA_DIV",
                             "KORVA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO",
                             "KORVA_MAT__CUSTO_MEDIO",
                             "KORVA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA",
                             "KORVA_MAT__F_VALOR_ULTIMA_ENTRADA",
                             "KORVA__PKG_KORVA__GET_EMPRESA",
                             "KORVA__PKG_KORVA__SET_EMPRESA",
                             "KORVA__SET_NLS_PARAMETERS",
                             "KORVA__PKG_ERRO__MENSAGEM_ERRO",
                             "KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA",
                             "KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA"}) {
        // An argument count of -1 accepts any number, so one registration covers a call with empty
        // brackets as well as a long DECODE.
        sqlite3_create_function(db.get(), name, -1, SQLITE_UTF8, nullptr, nullFunction, nullptr,
                                nullptr);
    }
    // Aggregates are registered with a step and a final function in place of the scalar one. The
    // step ignores its row and the final call gives NULL, even for a group with no rows.
    for (const char *name : {"ORA_SUM", "ORA_AVG"}) {
        sqlite3_create_function(
            db.get(), name, 1, SQLITE_UTF8, nullptr, nullptr,
            [](sqlite3_context *, int, sqlite3_value **) {},
            [](sqlite3_context *ctx) { sqlite3_result_null(ctx); });
    }
    // Static because SQLite keeps the pointer to the module instead of copying it, so the struct
    // must outlive the connections that use it.
    static const sqlite3_module module = stubModule();
    sqlite3_create_module(db.get(), "KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR", &module,
                          nullptr);
    return db;
}

struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Prepared = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Compiles the first statement of the text. On failure SQLite leaves the handle null, so the
// result is empty and the caller's check fails, after the warning has shown the reason along with
// the text.
Prepared prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *raw = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK)
        qWarning("%s\n%s", sqlite3_errmsg(db), utf8.constData());
    return Prepared(raw);
}

// Gives an empty string when the translation succeeds, so a test that looks for a fragment of the
// message also fails if no error was thrown.
QString errorOf(const QString &sql, const db::Dialect &dialect = sqlite)
{
    try {
        translator(dialect).translate(sql);
    } catch (const db::DbError &e) {
        return e.message();
    }
    return QString();
}

// The texts the library sends.
QList<std::pair<const char *, QString>> libraryTexts()
{
    // Comments, line breaks and odd spacing belong to these texts and must stay as they are, since
    // the pass-through test compares them character by character. A text added here is also
    // prepared on the stub database and translated for PostgreSQL.
    return {
        {"report query", reportQuery},
        {"inventory header",
         u"select /*PRG #8266*/\n       i.*,\n       (a.codigo_almoxarifado ||' - '||a.nome) almoxarifado,\n       decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') descricao_situacao,\n       a.codigo_empresa\n  from korva_pcp.inventario i,\n       korva_mat.almoxarifado a\n where i.codigo_almoxarifado = a.codigo_almoxarifado\n   and i.id_inventario       = :id_inventario"_qs},
        {"boxes",
         u"SELECT /*PRG #8266*/\n       L.NUMERO_CAIXA,\n       L.PESO\n  FROM KORVA_PCP.LOTE_ENTRADA L,\n       KORVA_PCP.INVENTARIO_CONTAGEM IC,\n       KORVA_PCP.INVENTARIO_PRODUTO IP,\n       KORVA_PCP.INVENTARIO I\n WHERE L.ID_LOTE_ENTRADA        = IC.ID_LOTE_ENTRADA\n   AND IC.ID_INVENTARIO_PRODUTO = IP.ID_INVENTARIO_PRODUTO\n   AND IP.ID_INVENTARIO         = I.ID_INVENTARIO\n   and (((ic.leitura = 'M')and (l.data_etiqueta <= nvl(trunc(i.data_base_estoque)+ 0.99998,(trunc(i.data_fim_contagem) + 0.99999)-1) )) or ((ic.leitura = 'A') and (l.data_movimentacao_saida > i.data_base_estoque)))\n   AND IC.ID_INVENTARIO_PRODUTO = :ID_INVENTARIO_PRODUTO"_qs},
        {"inconsistencies",
         u"select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n  from korva_fis.inconsistencia_contabilizacao i\norder by i.data,\n         i.especie\n "_qs},
        {"inventory lookup",
         u"SELECT * FROM (\nSelect /*PRG #8266*/ DATA \"Data\",ID_INVENTARIO \"Código Inventário\", CODIGO_ALMOXARIFADO \"Código Almoxarifado\"   from Korva_Pcp.Inventario I  order by DATA desc\n)\n/* Clausula WHERE */\nWHERE Upper(\"Data\") LIKE '1%'\n/* Clausula ORDER BY */\nORDER BY \"Código Inventário\""_qs},
        {"company name",
         u"select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"_qs},
        {"field lookup",
         u"SELECT razao_social FROM korva_fis.empresa WHERE codigo_empresa = :1\nAND (razao_social like 'A%')"_qs},
        {"session rows",
         u"select * from korva.korva_session where name like '*BDE*%' order by n_value"_qs},
        {"session delete", u"delete korva.korva_session where name like '*BDE*%'"_qs},
        {"current company", u"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"_qs},
        {"server date", u"SELECT SYSDATE \"Data\" FROM DUAL"_qs},
        {"error message", u"select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"_qs},
        {"set company", u"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"_qs},
        {"clear inconsistencies",
         u"BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"_qs},
        {"set role", u"SET ROLE KORVA_USER IDENTIFIED BY x"_qs},
    };
}

} // namespace

// Qt Test runs the slot named with `_data` before its test and calls the test once per row. Some
// of these slots call another test's table: a row added to translation_data() is also a
// pass-through case, and so is one added to blocks_data().
class TestOracleTranslator : public QObject
{
    Q_OBJECT

private slots:
    void translation_data();
    void translation();
    void parametersShareOneIndexPerName();
    void blocks_data();
    void blocks();
    void setRole();
    void setRoleErrorsHideThePassword_data();
    void setRoleErrorsHideThePassword();
    void rejected_data();
    void rejected();
    void libraryTextsPrepare_data();
    void libraryTextsPrepare();
    void reportQueryColumnsAsTheServerNamesThem();
    void schemasAreTheOnesGiven();
    void sqliteNamesTurnBackIntoTheServers();
    void passThroughKeepsTheText_data();
    void passThroughKeepsTheText();
    void passThroughNamesEachParameterOnce();
    void passThroughSendsBlocksWhole_data();
    void passThroughSendsBlocksWhole();
    void passThroughSetRoleKeepsThePasswordSecret();
    void postgresTakesEveryLibraryText_data();
    void postgresTakesEveryLibraryText();
    void deepNestingIsAnError_data();
    void deepNestingIsAnError();
    void longFlatTextsAreNoNesting();
    void sqliteKeywordsStandAsNames();
    void translationTimeGrowsLinearly();
};

// A row must hold a single plain statement, because translation() rejects blocks and multiple
// statements. Its source text must also survive the pass-through unchanged apart from outer white
// space and one final semicolon. The expected text may use any spacing around brackets, commas and
// dots.
void TestOracleTranslator::translation_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("sqlite");

    // SQLite treats NULL as the smallest value, so an ascending sort would put it first where the
    // server puts it last. The translation therefore writes the placement out.
    QTest::newRow("schema table, LIKE, ascending order puts nulls last")
        << u"select * from korva.korva_session where name like '*BDE*%' order by n_value"_qs
        << u"SELECT * FROM KORVA__KORVA_SESSION WHERE NAME LIKE '*BDE*%' ORDER BY N_VALUE NULLS LAST"_qs;
    // Only an order term without its own NULLS clause gets one; `b nulls first` stays, although it
    // is the opposite of the ascending default.
    QTest::newRow("descending order puts nulls first, explicit NULLS kept")
        << u"select a from t order by a desc, b nulls first"_qs
        << u"SELECT A FROM T ORDER BY A DESC NULLS FIRST, B NULLS FIRST"_qs;
    QTest::newRow("delete without FROM")
        << u"delete korva.korva_session where name like '*BDE*%'"_qs
        << u"DELETE FROM KORVA__KORVA_SESSION WHERE NAME LIKE '*BDE*%'"_qs;
    QTest::newRow("delete with FROM and alias")
        << u"DELETE FROM korva_fis.inconsistencia_contabilizacao x where x.data is null"_qs
        << u"DELETE FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO AS X WHERE X.DATA IS NULL"_qs;
    // The server lets a routine without arguments be called with no brackets, so the name alone
    // has to become a call. DUAL turns into a one-row sub-query that keeps DUAL as its alias.
    QTest::newRow("packaged routine without parentheses, aliased")
        << u"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"_qs
        << u"SELECT KORVA__PKG_KORVA__GET_EMPRESA() EMPRESA FROM (SELECT 'X' AS DUMMY) AS DUAL"_qs;
    // Without an alias SQLite would name the result column after the rewritten expression, so the
    // last part of the name is added as the alias.
    QTest::newRow("packaged routine without parentheses gets the server's column name")
        << u"select KORVA.PKG_KORVA.Get_Empresa from dual"_qs
        << u"SELECT KORVA__PKG_KORVA__GET_EMPRESA() AS GET_EMPRESA FROM (SELECT 'X' AS DUMMY) AS DUAL"_qs;
    // Quotes end a token without any white space, while the bare names written in their place do
    // not, so the translator has to put blanks in.
    QTest::newRow("quoted names glued to the words around them")
        << u"select\"KORVA\".\"PKG_KORVA\".Get_Empresa\"E\"from\"KORVA\".korva_session"_qs
        << u"SELECT KORVA__PKG_KORVA__GET_EMPRESA() \"E\" FROM KORVA__KORVA_SESSION"_qs;
    // `sysdate` and `user` standing alone get their own names as aliases. The third column has an
    // alias in the source and gets no second one.
    QTest::newRow("pseudo-columns named as the server names them")
        << u"select sysdate, user, sysdate + 1 amanha from dual d"_qs
        << u"SELECT ORA_SYSDATE() AS SYSDATE, ORA_USER() AS USER, ORA_ADD(ORA_SYSDATE(), 1) AMANHA FROM (SELECT 'X' AS DUMMY) AS D"_qs;
    QTest::newRow("quoted alias kept")
        << u"SELECT SYSDATE \"Data\" FROM DUAL"_qs
        << u"SELECT ORA_SYSDATE() \"Data\" FROM (SELECT 'X' AS DUMMY) AS DUAL"_qs;
    QTest::newRow("routine of two parts with and without arguments")
        << u"select korva_mat.custo_medio(1, sysdate, 2) + korva.f_taxa from dual"_qs
        << u"SELECT ORA_ADD(KORVA_MAT__CUSTO_MEDIO(1, ORA_SYSDATE(), 2), KORVA__F_TAXA()) FROM (SELECT 'X' AS DUMMY) AS DUAL"_qs;
    // Three parts again, but here the first two name a table known to the callback in
    // translator(), so the last part is a column and no call is written.
    QTest::newRow("three parts naming a table column")
        << u"select korva_pcp.inventario.id_inventario, korva_pcp.inventario.* from korva_pcp.inventario"_qs
        << u"SELECT KORVA_PCP__INVENTARIO.ID_INVENTARIO, KORVA_PCP__INVENTARIO.* FROM KORVA_PCP__INVENTARIO"_qs;
    QTest::newRow("quoted schema parts")
        << u"select \"KORVA\".\"PKG_ERRO\".\"MENSAGEM_ERRO\"(:1) from \"KORVA_FIS\".\"EMPRESA\""_qs
        << u"SELECT KORVA__PKG_ERRO__MENSAGEM_ERRO(?1) FROM KORVA_FIS__EMPRESA"_qs;
    // `x` is not a known schema, so `x.y.z` is passed on as a plain reference instead of being
    // joined into one name.
    QTest::newRow("other qualified names are plain references")
        << u"select i.*, a.nome, x.y.z from korva_pcp.inventario i"_qs
        << u"SELECT I.*, A.NOME, X.Y.Z FROM KORVA_PCP__INVENTARIO AS I"_qs;
    // The blank before the dot must not split the name. TABLE() itself goes, because SQLite calls
    // a table-valued function directly in FROM.
    QTest::newRow("table function with space before a dot")
        << u"select ppl.x from table(korva_pcp.pkg_inventario .PPL_SALDO_ANTERIOR(:id_inventario,0)) ppl"_qs
        << u"SELECT PPL.X FROM KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(?1,0) AS PPL"_qs;
    // A chain becomes one call with as many arguments as it has operands, not calls nested in
    // pairs.
    QTest::newRow("concatenation chain")
        << u"select (a.codigo ||' - '||a.nome) almoxarifado from t a"_qs
        << u"SELECT (ORA_CONCAT(A.CODIGO, ' - ', A.NOME)) ALMOXARIFADO FROM T AS A"_qs;
    // In the server `||` ranks with `+` and `-`, from left to right, whereas SQLite binds it
    // tighter than `*`. So `a + b || c * d - e` groups as ((a + b) || (c * d)) - e: ORA_ADD goes
    // inside ORA_CONCAT, and that inside ORA_SUB. Passing the operators through would change the
    // result.
    QTest::newRow("concatenation binds like + and -, below * and /")
        << u"select a + b || c * d - e, -x || nvl(y, z || w) from t"_qs
        << u"SELECT ORA_SUB(ORA_CONCAT(ORA_ADD(A, B), ORA_MUL(C, D)), E), ORA_CONCAT(-X, NVL(Y, ORA_CONCAT(Z, W))) FROM T"_qs;
    // The operators become functions because SQLite's own arithmetic differs; for instance its `/`
    // on two integers drops the fraction. The nesting keeps the order: `a - b - c` is
    // ORA_SUB(ORA_SUB(A, B), C). A sign before an operand stays as it is.
    QTest::newRow("arithmetic in decimal, left to right, products first")
        << u"select a - b - c, a / b * c, a + b * c, (a + b) / -c from t"_qs
        << u"SELECT ORA_SUB(ORA_SUB(A, B), C), ORA_MUL(ORA_DIV(A, B), C), ORA_ADD(A, ORA_MUL(B, C)), ORA_DIV((ORA_ADD(A, B)), -C) FROM T"_qs;
    QTest::newRow("concatenation of CASE, parameter and subquery")
        << u"select case when a = 1 then 'x' end || :p || (select max(b) from u) from t"_qs
        << u"SELECT ORA_CONCAT(CASE WHEN A = 1 THEN 'x' END, ?1, (SELECT MAX(B) FROM U)) FROM T"_qs;
    // The server has no empty string apart from NULL, so `y = ''` becomes a comparison with NULL,
    // which is not true for any row. A string of one blank is a real value and stays.
    QTest::newRow("empty string is NULL")
        << u"select nvl(x, '') from t where y = '' or z = ' '"_qs
        << u"SELECT NVL(X, NULL) FROM T WHERE Y = NULL OR Z = ' '"_qs;
    QTest::newRow("national string loses its prefix")
        << u"select n'ção' from t"_qs << u"SELECT 'ção' FROM T"_qs;
    // SQLite takes accented letters in a bare name but not `#`, so only the name with `#` is put
    // in quotes, already folded to upper case.
    QTest::newRow("unquoted words fold, accents and hash included")
        << u"select descrição, prg#1 valor_total_oontagem from t"_qs
        << u"SELECT DESCRIÇÃO, \"PRG#1\" VALOR_TOTAL_OONTAGEM FROM T"_qs;
    // A comment marker inside a string is text: `'a -- b'` has to come through whole while the two
    // real comments go.
    QTest::newRow("comments dropped, strings untouched")
        << u"Select /*PRG #8266*/ DATA \"Data\" -- fim\n from Korva_Pcp.Inventario I where x = 'a -- b'"_qs
        << u"SELECT DATA \"Data\" FROM KORVA_PCP__INVENTARIO AS I WHERE X = 'a -- b'"_qs;
    QTest::newRow("search dialog wrapping")
        << u"SELECT * FROM (\nSELECT /*PRG# 6089*/ Numero_Tabela \"Número Tabela\", descricao \"Descrição\" FROM korva_ven.tabela_preco where cancelado = 0\n)\n/* Clausula WHERE */\nWHERE UPPER(\"Descrição\") LIKE UPPER('%abc%')\n/* Clausula ORDER BY */\nORDER BY \"Número Tabela\""_qs
        << u"SELECT * FROM (SELECT NUMERO_TABELA \"Número Tabela\", DESCRICAO \"Descrição\" FROM KORVA_VEN__TABELA_PRECO WHERE CANCELADO = 0) WHERE UPPER(\"Descrição\") LIKE UPPER('%abc%') ORDER BY \"Número Tabela\" NULLS LAST"_qs;
    QTest::newRow("ROWID passes") << u"select rowid, t.rowid from t"_qs
                                  << u"SELECT ROWID, T.ROWID FROM T"_qs;
    // SQLite has neither the words MINUS and UNIQUE in these places nor the operator `^=`, so its
    // equivalents are written.
    QTest::newRow("MINUS becomes EXCEPT, UNIQUE becomes DISTINCT, ^= becomes <>")
        << u"select unique a from t where a ^= 1 minus select a from u"_qs
        << u"SELECT DISTINCT A FROM T WHERE A <> 1 EXCEPT SELECT A FROM U"_qs;
    // SQLite does not accept brackets around a member of a compound query, so the member is
    // wrapped as the source of a SELECT *.
    QTest::newRow("parenthesised member of a compound query")
        << u"(select a from t) union all (select b from u)"_qs
        << u"SELECT * FROM (SELECT A FROM T) UNION ALL SELECT * FROM (SELECT B FROM U)"_qs;
    QTest::newRow("parenthesised member glued to the word before it")
        << u"(select a from t) union all(select b from u)"_qs
        << u"SELECT * FROM (SELECT A FROM T) UNION ALL SELECT * FROM (SELECT B FROM U)"_qs;
    QTest::newRow("predicates")
        << u"select 1 from t where a is not null and b not between 1 and 2 and c not in (select c from u) and exists (select 1 from v) and d like 'x!%' escape '!'"_qs
        << u"SELECT 1 FROM T WHERE A IS NOT NULL AND B NOT BETWEEN 1 AND 2 AND C NOT IN (SELECT C FROM U) AND EXISTS (SELECT 1 FROM V) AND D LIKE 'x!%' ESCAPE '!'"_qs;
    // SUM goes to an aggregate of its own, while COUNT is kept because counting gives the same
    // result on both sides.
    QTest::newRow("aggregates, grouping and having")
        << u"select count(*), count(distinct a), sum(b) s from t group by c having count(*) > 1"_qs
        << u"SELECT COUNT(*), COUNT(DISTINCT A), ORA_SUM(B) S FROM T GROUP BY C HAVING COUNT(*) > 1"_qs;
    QTest::newRow("ANSI joins over schema tables")
        << u"select a.x from korva.a a left outer join korva.b b on a.id = b.id join korva.c using (id)"_qs
        << u"SELECT A.X FROM KORVA__A AS A LEFT OUTER JOIN KORVA__B AS B ON A.ID = B.ID JOIN KORVA__C USING (ID)"_qs;
    QTest::newRow("insert with columns and values")
        << u"insert into korva_fis.empresa (codigo_empresa, razao_social) values (:c, 'x' || :n)"_qs
        << u"INSERT INTO KORVA_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (?1, ORA_CONCAT('x', ?2))"_qs;
    QTest::newRow("insert from a query") << u"insert into korva.x select * from korva.y"_qs
                                         << u"INSERT INTO KORVA__X SELECT * FROM KORVA__Y"_qs;
    QTest::newRow("update")
        << u"update korva_fis.empresa e set razao_social = '' , codigo_empresa = (select 1 from dual) where e.codigo_empresa = :c"_qs
        << u"UPDATE KORVA_FIS__EMPRESA AS E SET RAZAO_SOCIAL = NULL, CODIGO_EMPRESA = (SELECT 1 FROM (SELECT 'X' AS DUMMY) AS DUAL) WHERE E.CODIGO_EMPRESA = ?1"_qs;
    // SQLite takes only a bare column name on the left of a SET assignment, so the alias is
    // dropped there; on the right, `x.a` keeps it.
    QTest::newRow("SET of columns named by the alias")
        << u"update korva.t x set x.a = 1, b = x.a where x.c = 2"_qs
        << u"UPDATE KORVA__T AS X SET A = 1, B = X.A WHERE X.C = 2"_qs;
    // In the source a bracket touches BETWEEN. The output begins with a function name at that
    // point, so without an added blank the two would run together as one word.
    QTest::newRow("a rewritten operand keeps apart from the word before it")
        << u"select 1 from t where a between(a / b) / -c and 1"_qs
        << u"SELECT 1 FROM T WHERE A BETWEEN ORA_DIV((ORA_DIV(A, B)), -C) AND 1"_qs;
    QTest::newRow("trailing semicolon dropped")
        << u"select 1 from dual;"_qs << u"SELECT 1 FROM (SELECT 'X' AS DUMMY) AS DUAL"_qs;
    // The server ends a number where its digits end: `1z` is 1 with the alias Z, and `0x10` is 0
    // with the alias X10. SQLite would read the latter as hexadecimal 16, so the blank decides the
    // value.
    QTest::newRow("a word against a number is an alias of its own")
        << u"select 1z, 0x10, 2.5e3y from dual"_qs
        << u"SELECT 1 Z, 0 X10, 2.5e3 Y FROM (SELECT 'X' AS DUMMY) AS DUAL"_qs;
    // A word right before a quote could be taken for a literal prefix such as N; LIKE and IN must
    // stay keywords.
    QTest::newRow("a string against a keyword stays a string")
        << u"select 1 from t where a like'x%'and b in('y')"_qs
        << u"SELECT 1 FROM T WHERE A LIKE 'x%'AND B IN('y')"_qs;
    // Two quotes end the words beside them, but the NULL that replaces them does not. Blanks are
    // needed on both sides, or `then''else` would become one word.
    QTest::newRow("the empty string glued to the words around it")
        << u"select case when a = 1 then''else''end from t where a = ''or b = 1"_qs
        << u"SELECT CASE WHEN A = 1 THEN NULL ELSE NULL END FROM T WHERE A = NULL OR B = 1"_qs;
    // These are ordinary names to the server but keywords to SQLite, so they are quoted wherever
    // they stand: as column, alias or table alias. `offset_` differs from the keyword by its
    // underscore and stays bare.
    QTest::newRow("SQLite keywords as names are quoted")
        << u"select glob, t.limit, a regexp, b as match, c.returning from t do, korva.x offset_"_qs
        << u"SELECT \"GLOB\", T.\"LIMIT\", A \"REGEXP\", B AS \"MATCH\", C.\"RETURNING\" FROM T AS \"DO\", KORVA__X AS OFFSET_"_qs;
    QTest::newRow("conditions one operator at a time")
        << u"select 1 from t where not not a = (select 1 from dual) and b is not null and c not like 'x' escape '!' and d not between 1 and 2"_qs
        << u"SELECT 1 FROM T WHERE NOT NOT A = (SELECT 1 FROM (SELECT 'X' AS DUMMY) AS DUAL) AND B IS NOT NULL AND C NOT LIKE 'x' ESCAPE '!' AND D NOT BETWEEN 1 AND 2"_qs;
}

void TestOracleTranslator::translation()
{
    // The local `sqlite` is the expected text of the row and hides the dialect object of the same
    // name; translator() still uses the dialect as its default.
    QFETCH(QString, oracle);
    QFETCH(QString, sqlite);
    OracleTranslator::Translation result;
    try {
        result = translator().translate(oracle);
    } catch (const db::DbError &e) {
        QFAIL(e.what());
    }
    QCOMPARE(result.block, false);
    QCOMPARE(result.statements.size(), 1);
    QCOMPARE(normalised(result.statements.first().sql), normalised(sqlite));
    // A fixed binding is a value that the translation itself supplies. Ordinary statements must
    // have none, since their values come from the caller.
    QVERIFY(result.statements.first().fixedBindings.isEmpty());
}

// Names fold to upper case, and a repeated name reuses its index: P_CUSTO is 1 and ID is 2. `:1`
// is a name like the others, so it gets index 3 by order of appearance, not index 1.
void TestOracleTranslator::parametersShareOneIndexPerName()
{
    const auto result = translator().translate(
        u"select 1 from t where a = :P_custo or b = :p_CUSTO or c = :id or d = :1 or e = :ID"_qs);
    const auto &statement = result.statements.first();
    QCOMPARE(normalised(statement.sql),
             u"SELECT 1 FROM T WHERE A = ?1 OR B = ?1 OR C = ?2 OR D = ?3 OR E = ?2"_qs);
    QCOMPARE(statement.parameterNames, (QStringList{u"P_CUSTO"_qs, u"ID"_qs, u"1"_qs}));
}

// `firstParameters` holds the names of the first statement only. The expected statements are
// compared without being normalised, so they must be written with no blank after a comma, as in
// `(?1,?2)`.
void TestOracleTranslator::blocks_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("sqlite");
    QTest::addColumn<QStringList>("firstParameters");

    // A procedure call becomes a SELECT of the function with the joined name, because SQLite has
    // no statement that calls a routine.
    QTest::newRow("procedure without arguments")
        << u"BEGIN KORVA.SET_NLS_PARAMETERS; END;"_qs
        << QStringList{u"SELECT KORVA__SET_NLS_PARAMETERS()"_qs} << QStringList{};
    QTest::newRow("packaged procedure with a parameter")
        << u"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"_qs
        << QStringList{u"SELECT KORVA__PKG_KORVA__SET_EMPRESA(?1)"_qs}
        << QStringList{u"EMPRESA"_qs};
    QTest::newRow("one line, no separators")
        << u"BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"_qs
        << QStringList{u"SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA()"_qs}
        << QStringList{};
    QTest::newRow("procedure and DELETE without FROM")
        << u"BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"_qs
        << QStringList{u"SELECT KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA()"_qs,
                       u"DELETE FROM KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO"_qs}
        << QStringList{};
    // Numbering restarts with each statement: `:a` is ?2 in the call, where `:b` comes first, and
    // ?1 in the UPDATE.
    QTest::newRow("each statement numbers its own parameters")
        << u"begin korva.p(:b, :a); update korva.t set x = :a; end"_qs
        << QStringList{u"SELECT KORVA__P(?1,?2)"_qs, u"UPDATE KORVA__T SET X = ?1"_qs}
        << QStringList{u"B"_qs, u"A"_qs};
}

void TestOracleTranslator::blocks()
{
    QFETCH(QString, oracle);
    QFETCH(QStringList, sqlite);
    QFETCH(QStringList, firstParameters);
    const auto result = translator().translate(oracle);
    QVERIFY(result.block);
    // translatedStatements() translates the text a second time and gives normalised statements,
    // while `result` above is kept for the block flag and the parameter names.
    QCOMPARE(translatedStatements(oracle), sqlite);
    QCOMPARE(result.statements.first().parameterNames, firstParameters);
}

void TestOracleTranslator::setRole()
{
    // The quotes, colon and blank would upset an ordinary reading of the text as SQL tokens. They
    // show that what follows BY is taken as it stands, up to the end.
    const QString password = u"pa'ss:w \"rd"_qs;
    const auto result = translator().translate(u"SET ROLE korva_user IDENTIFIED BY "_qs + password);
    QCOMPARE(result.statements.size(), 1);
    const auto &statement = result.statements.first();
    QCOMPARE(statement.sql, u"SELECT ORA_SET_ROLE('KORVA_USER', ?1)"_qs);
    // The password must travel as a bound value, not inside the SQL text, where it could reach
    // logs or a statement cache.
    QVERIFY(!statement.sql.contains(password));
    QCOMPARE(statement.parameterNames.size(), 1);
    QCOMPARE(statement.fixedBindings.size(), 1);
    // The names have to agree, because the name is what ties the supplied value to ?1.
    QCOMPARE(statement.fixedBindings.first().name, statement.parameterNames.first());
    QCOMPARE(statement.fixedBindings.first().value.toString(), password);
    QVERIFY(statement.fixedBindings.first().secret);

    // A password wholly in double quotes is unwrapped and its doubled quotes become single, giving
    // Se"gredo. The lone quote inside the first password did not count as such a wrapping.
    const auto quoted = translator().translate(u"set role r identified by \"Se\"\"gredo\""_qs);
    QCOMPARE(quoted.statements.first().fixedBindings.first().value.toString(), u"Se\"gredo"_qs);
}

// Four of the rows contain a stray apostrophe. If the statement were read as ordinary SQL, it
// would open an unterminated string, and an error about that could carry part of the password. The
// first row has only blanks where the password belongs.
void TestOracleTranslator::setRoleErrorsHideThePassword_data()
{
    QTest::addColumn<QString>("oracle");

    QTest::newRow("no password") << u"SET ROLE KORVA_USER IDENTIFIED BY   "_qs;
    QTest::newRow("IDENTIFIED misspelt") << u"SET ROLE KORVA_USER IDENTIFY BY s3cr3t'x"_qs;
    QTest::newRow("BY missing") << u"SET ROLE KORVA_USER IDENTIFIED s3cr3t'x"_qs;
    QTest::newRow("no role name") << u"SET ROLE 's3cr3t'x"_qs;
    QTest::newRow("password glued to BY") << u"SET ROLE KORVA_USER IDENTIFIED BY's3cr3t'x"_qs;
}

void TestOracleTranslator::setRoleErrorsHideThePassword()
{
    QFETCH(QString, oracle);
    try {
        translator().translate(oracle);
        QFAIL("no error");
    } catch (const db::DbError &e) {
        // The error still has to say which statement was at fault, so that hiding the password
        // does not leave it useless.
        QVERIFY2(e.message().contains(u"SET ROLE"_qs), qPrintable(e.message()));
        // The message, what() and the context are checked apart, since any of them may be shown or
        // logged on its own.
        QVERIFY(!e.message().contains(u"s3cr3t"_qs));
        QVERIFY(!QString::fromUtf8(e.what()).contains(u"s3cr3t"_qs));
        QVERIFY(!e.context().contains(u"s3cr3t"_qs));
    }
}

// `construct` is a fragment that the error message must contain, so that a row fails if the text
// is refused for some other reason. Many of these texts would be accepted by SQLite with another
// meaning, which is why the translator has to refuse them itself.
void TestOracleTranslator::rejected_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("construct");

    QTest::newRow("outer join marker")
        << u"select * from a, b where a.id = b.id (+)"_qs << u"outer join operator (+)"_qs;
    QTest::newRow("connect by") << u"select a from t connect by prior a = b"_qs << u"CONNECT BY"_qs;
    QTest::newRow("start with") << u"select a from t start with a = 1"_qs << u"START WITH"_qs;
    QTest::newRow("rownum") << u"select * from t where rownum = 1"_qs << u"ROWNUM"_qs;
    QTest::newRow("cast, which would not round to the scale")
        << u"select cast(a as number(10,2)) from t"_qs << u"CAST"_qs;
    // REPLACE exists in SQLite too; a function is refused when its meaning there is not the
    // server's, not only when it is absent.
    QTest::newRow("function without the server's meaning")
        << u"select replace(a, 'x', '') from t"_qs << u"function REPLACE"_qs;
    // Bare NVL is accepted, so it is the quoting that leads to the refusal.
    QTest::newRow("quoted function name")
        << u"select \"NVL\"(a, 1) from t"_qs << u"function \"NVL\""_qs;
    QTest::newRow("nextval") << u"select korva.seq_x.nextval from dual"_qs
                             << u"sequence NEXTVAL"_qs;
    // The blanks around the dot must not hide the sequence reference.
    QTest::newRow("currval") << u"select s . currval from dual"_qs << u"sequence CURRVAL"_qs;
    QTest::newRow("merge")
        << u"merge into t using u on (t.a = u.a) when matched then update set b = 1"_qs
        << u"MERGE"_qs;
    QTest::newRow("declare block")
        << u"declare x number; begin null; end;"_qs << u"DECLARE block"_qs;
    // Only calls and plain statements are taken inside a block; control flow, assignments and
    // nested blocks have no counterpart in a list of SQL statements.
    QTest::newRow("if in a block")
        << u"begin if 1 = 1 then korva.p; end if; end;"_qs << u"IF inside a block"_qs;
    QTest::newRow("loop in a block")
        << u"begin loop korva.p; end loop; end;"_qs << u"LOOP inside a block"_qs;
    QTest::newRow("for in a block")
        << u"begin for r in (select 1 from dual) loop null; end loop; end;"_qs
        << u"FOR inside a block"_qs;
    QTest::newRow("while in a block")
        << u"begin while 1 = 1 loop null; end loop; end;"_qs << u"WHILE inside a block"_qs;
    QTest::newRow("assignment") << u"begin x := korva.f(1); end;"_qs << u"PL/SQL assignment :="_qs;
    QTest::newRow("execute immediate")
        << u"begin execute immediate 'drop table t'; end;"_qs << u"EXECUTE IMMEDIATE"_qs;
    QTest::newRow("nested block") << u"begin begin korva.p; end; end;"_qs
                                  << u"BEGIN inside a block"_qs;
    QTest::newRow("select into in a block")
        << u"begin select 1 into :x from dual; end;"_qs << u"SELECT ... INTO"_qs;
    QTest::newRow("block without END") << u"begin korva.p;"_qs << u"without END"_qs;
    QTest::newRow("named argument") << u"begin korva.p(a => 1); end;"_qs << u"named argument =>"_qs;
    QTest::newRow("for update") << u"select a from t for update"_qs << u"FOR UPDATE"_qs;
    QTest::newRow("returning into")
        << u"update t set a = 1 returning a into :x"_qs << u"RETURNING ... INTO"_qs;
    QTest::newRow("select into") << u"select a into :x from t"_qs << u"SELECT ... INTO"_qs;
    QTest::newRow("database link") << u"select * from t@remote"_qs << u"database link @"_qs;
    QTest::newRow("positional placeholder")
        << u"select * from t where a = ?"_qs << u"operator ?"_qs;
    QTest::newRow("date literal") << u"select date '2020-01-01' from dual"_qs << u"DATE literal"_qs;
    QTest::newRow("systimestamp") << u"select systimestamp from dual"_qs << u"SYSTIMESTAMP"_qs;
    QTest::newRow("current_date") << u"select current_date from dual"_qs << u"CURRENT_DATE"_qs;
    // A known schema allows at most three parts: schema, package and routine, or schema, table and
    // column.
    QTest::newRow("four-part schema name")
        << u"select korva.a.b.c from dual"_qs << u"more than three parts"_qs;
    // The message repeats the name as written, with its quotes and its case, so that it can be
    // found in the source text.
    QTest::newRow("four parts outside the known schemas")
        << u"select \"A\".\"B\".c.d from t"_qs
        << u"name \"A\".\"B\".c.d outside the known schemas"_qs;
    // A star after two parts is accepted only when the first is a known schema, as in the
    // translation table's `korva_pcp.inventario.*`.
    QTest::newRow("star of a qualified name outside the known schemas")
        << u"select a.b.* from t"_qs << u"name a.b.* outside the known schemas"_qs;
    QTest::newRow("star inside an expression")
        << u"select 1 + t.* from t"_qs << u"t.* in an expression"_qs;
    QTest::newRow("table function outside the known schemas")
        << u"select p.x from table(other.pkg.f(1)) p"_qs
        << u"function other.pkg.f outside the known schemas"_qs;
    QTest::newRow("function in FROM without TABLE")
        << u"select * from korva.f(1)"_qs << u"without TABLE()"_qs;
    QTest::newRow("other statement") << u"create table x (a number)"_qs << u"statement CREATE"_qs;
    QTest::newRow("two statements")
        << u"select 1 from dual; select 2 from dual"_qs << u"after the end of the statement"_qs;
    QTest::newRow("fetch first") << u"select a from t order by a fetch first 1 rows only"_qs
                                 << u"FETCH"_qs;
    QTest::newRow("call outside the schemas")
        << u"begin pkg.p; end;"_qs << u"outside the known schemas"_qs;
    QTest::newRow("unterminated string")
        << u"select 'a from dual"_qs << u"Unterminated string literal"_qs;
    // A text with nothing but a comment counts as empty, because comments do not form a statement.
    QTest::newRow("empty text") << u"  -- nothing\n"_qs << u"Empty SQL text"_qs;
    // The first `>` is taken as a comparison and the second then stands where an operand belongs.
    // SQLite would accept `>>` and `==`, so passing them on would give meanings the server does
    // not have.
    QTest::newRow("shift operator")
        << u"select 8 >>1 from dual"_qs << u"Unexpected \">\" where an expression"_qs;
    QTest::newRow("double equals")
        << u"select 1 from dual where 1==1"_qs << u"Unexpected \"=\" where an expression"_qs;
    QTest::newRow("two comparisons in a row")
        << u"select 1 from dual where 1 < > 2"_qs << u"Unexpected \">\" where an expression"_qs;
    // SQLite allows IS between any two values and IN followed by a table name. The server does
    // not, so both are refused here and in the next row.
    QTest::newRow("IS with anything but NULL")
        << u"select 1 from dual where 1 is 1"_qs << u"where NULL was expected after IS"_qs;
    QTest::newRow("IN without a list") << u"select 1 from t where a in t"_qs << u"after IN"_qs;
    QTest::newRow("NOT as an operand")
        << u"select 1 from t where a = not b"_qs << u"Unexpected \"not\" where an expression"_qs;
    QTest::newRow("ESCAPE without LIKE")
        << u"select 1 from t where a = 'x' escape '!'"_qs << u"without LIKE before it"_qs;
    QTest::newRow("EXISTS with no sub-query in its brackets")
        << u"select 1 from t where exists (a)"_qs << u"after EXISTS"_qs;
    QTest::newRow("SET of a column of another table")
        << u"update korva.t x set y.a = 1"_qs << u"column y.a in SET"_qs;
    QTest::newRow("SET without =") << u"update korva.t set a := 1"_qs << u"PL/SQL assignment"_qs;
    QTest::newRow("BETWEEN without AND")
        << u"select a between 1 from t"_qs << u"where AND was expected after BETWEEN"_qs;
    QTest::newRow("comparison with ANY")
        << u"select 1 from t where a = any (select 1 from dual)"_qs << u"comparison with ANY"_qs;
    QTest::newRow("DISTINCT in a function that is no aggregate")
        << u"select nvl(distinct a, 1) from t"_qs << u"no aggregate"_qs;
    QTest::newRow("star with DISTINCT")
        << u"select count(distinct *) from t"_qs << u"where an argument was expected"_qs;
    QTest::newRow("star outside COUNT")
        << u"select sum(*) from t"_qs << u"where an argument was expected"_qs;
    QTest::newRow("EXISTS without a sub-query")
        << u"select 1 from t where exists t"_qs << u"after EXISTS"_qs;
    QTest::newRow("call of a parameter")
        << u"call :x(:y)"_qs << u"where a procedure name was expected after CALL"_qs;
    // The tokenizing rule for numbers is strict: a second point, an exponent without digits, a
    // type suffix or a number against a dot is an error, not a split into two tokens.
    QTest::newRow("number with two points")
        << u"select 1.2.3 from dual"_qs << u"number written as 1.2.3"_qs;
    QTest::newRow("number and two dots")
        << u"select 1..2 from dual"_qs << u"number written as 1."_qs;
    QTest::newRow("exponent without digits")
        << u"select 1e from dual"_qs << u"number written as 1e"_qs;
    QTest::newRow("binary floating-point suffix")
        << u"select 1.5f, 2d from dual"_qs << u"number written as 1.5f"_qs;
    QTest::newRow("number against a name")
        << u"select t.5 from t"_qs << u"number written as t.5"_qs;
    // The position in the message counts from 1: the six letters of `select`, a blank, the quote
    // and the `a` take nine places, so the NUL is character 10. The literal suffix keeps the NUL
    // in the string; a plain C string would end there.
    QTest::newRow("NUL inside a string")
        << u"select 'a\0b' from dual"_qs
        << u"NUL character in the SQL text starting at character 10"_qs;
    QTest::newRow("NUL between tokens")
        << u"select 1\0 from dual"_qs << u"NUL character in the SQL text"_qs;
    // SQLite reads this form as a blob. Only the N prefix of national strings is known to the
    // translator.
    QTest::newRow("literal prefix other than N")
        << u"select x'41' from dual"_qs << u"Unexpected \"'41'\""_qs;
    // A digit in Unicode terms but not in SQL, so a general digit test would let it through
    // wrongly.
    QTest::newRow("digit of another script")
        << u"select \u0663 from dual"_qs << u"character \u0663 (U+0663)"_qs;
    // Parts of a schema object's name are joined into one bare word, so a character that cannot
    // stand in such a word is refused even when it is quoted.
    QTest::newRow("schema object whose quoted name no target writes bare")
        << u"select \"KORVA\".\"\u0085\" from dual"_qs
        << u"name \"KORVA\".\"\u0085\" of a schema object with a character other than"_qs;
    QTest::newRow("join words twice")
        << u"select a.x from t a left outer left outer join u using (id)"_qs
        << u"Unexpected \"left\""_qs;
    QTest::newRow("join without its condition")
        << u"select a.x from t a join u b where a.x = b.x"_qs
        << u"where ON or USING was expected"_qs;
    QTest::newRow("cross join with a condition")
        << u"select a.x from t a cross join u b on a.x = b.x"_qs
        << u"after a natural or cross join"_qs;
    // Words reserved by the server itself are refused as names, in contrast to words that only
    // SQLite reserves, which are quoted.
    QTest::newRow("reserved word as an alias")
        << u"select a size from t"_qs << u"Unexpected \"size\""_qs;
    QTest::newRow("reserved word as a column")
        << u"select number from t"_qs << u"Unexpected \"number\" where an expression"_qs;
}

void TestOracleTranslator::rejected()
{
    QFETCH(QString, oracle);
    QFETCH(QString, construct);
    // Translated for SQLite first; the whole message is then compared with that of the
    // pass-through, so a refusal may not depend on the dialect.
    const QString message = errorOf(oracle);
    QVERIFY2(message.contains(construct), qPrintable(u"message: "_qs + message));
    // The subset is the same whatever the target.
    QCOMPARE(errorOf(oracle, passThrough), message);
}

void TestOracleTranslator::libraryTextsPrepare_data()
{
    QTest::addColumn<QString>("oracle");
    for (const auto &[name, text] : libraryTexts())
        QTest::newRow(name) << text;
}

void TestOracleTranslator::libraryTextsPrepare()
{
    QFETCH(QString, oracle);
    // A fresh database for each text, because the DELETE statements are really executed below.
    const Database db = stubDatabase();
    for (const auto &statement : translator().translate(oracle).statements) {
        const Prepared prepared = prepare(db.get(), statement.sql);
        QVERIFY(prepared);
        // SQLite reports the highest parameter index in use, so this equality fails when an index
        // has no name or a name at the end of the list goes unused.
        QCOMPARE(sqlite3_bind_parameter_count(prepared.get()),
                 int(statement.parameterNames.size()));
        // Parameters are left unbound and so count as NULL. Stepping reaches errors that appear
        // only when a statement runs; a row and the end of the result are both good outcomes.
        const int step = sqlite3_step(prepared.get());
        QVERIFY2(step == SQLITE_ROW || step == SQLITE_DONE, sqlite3_errmsg(db.get()));
    }
}

// Takes the column names from SQLite after it has expanded `z.*` and `t.*`, so a lost alias in an
// inner view shows up here as well.
void TestOracleTranslator::reportQueryColumnsAsTheServerNamesThem()
{
    const Database db = stubDatabase();
    // Kept in a variable because `statement` refers into it; a reference into a temporary would be
    // left dangling.
    const auto translation = translator().translate(reportQuery);
    const auto &statement = translation.statements.first();
    QCOMPARE(statement.parameterNames,
             (QStringList{u"P_CUSTO"_qs, u"P_TABELA_PRECO_ESTOQUE"_qs, u"ID_INVENTARIO"_qs}));
    const Prepared prepared = prepare(db.get(), statement.sql);
    QVERIFY(prepared);
    QStringList columns;
    for (int i = 0; i < sqlite3_column_count(prepared.get()); ++i)
        columns << QString::fromUtf8(sqlite3_column_name(prepared.get(), i));
    // The order follows the nesting: 22 columns of the innermost select, then the unit value added
    // around it, then the three totals of the outermost select.
    const QStringList expected{u"USUARIO"_qs,
                               u"ID_INVENTARIO"_qs,
                               u"DATA"_qs,
                               u"DATA_INICIO_CONTAGEM"_qs,
                               u"DATA_FIM_CONTAGEM"_qs,
                               u"CODIGO_ALMOXARIFADO"_qs,
                               u"CODIGO_EMPRESA"_qs,
                               u"DESCRICAO_SITUACAO"_qs,
                               u"ALMOXARIFADO"_qs,
                               u"ID_INVENTARIO_PRODUTO"_qs,
                               u"CODIGO_PRODUTO"_qs,
                               u"CODIGO_MATERIAL"_qs,
                               u"SEQUENCIAL_PRODUTO"_qs,
                               u"DESCRICAO"_qs,
                               u"SALDO_ANTERIOR_KG"_qs,
                               u"SALDO_ANTERIOR_UN"_qs,
                               u"CONTAGEM_KG"_qs,
                               u"CONTAGEM_UN"_qs,
                               u"DIVERGENCIA_KG"_qs,
                               u"DIVERGENCIA_UN"_qs,
                               u"DATA_SALDO_ANTERIOR"_qs,
                               u"DATA_BASE_ESTOQUE"_qs,
                               u"VALOR_UNITARIO"_qs,
                               u"VALOR_TOTAL_ANTERIOR"_qs,
                               u"VALOR_TOTAL_OONTAGEM"_qs,
                               u"VALOR_TOTAL_DIVERGENCIA"_qs};
    QCOMPARE(columns, expected);
}

void TestOracleTranslator::schemasAreTheOnesGiven()
{
    // The schema list is the translator's own setting. With VENDAS alone, a name that the other
    // tests accept has to be refused. The table callback is left out, and the call with brackets
    // is still recognised.
    const OracleTranslator vendas(sqlite, {u"VENDAS"_qs});
    const auto result =
        vendas.translate(u"select vendas.pkg_preco.atual(p.id) from vendas.pedido p"_qs);
    QCOMPARE(normalised(result.statements.first().sql),
             normalised(u"SELECT VENDAS__PKG_PRECO__ATUAL(P.ID) FROM VENDAS__PEDIDO AS P"_qs));
    try {
        vendas.translate(u"select * from korva_pcp.inventario"_qs);
        QFAIL("a schema that was not given is no schema");
    } catch (const db::DbError &e) {
        QVERIFY2(e.message().contains(u"outside the known schemas"_qs), qPrintable(e.message()));
    }
}

// The joined names are internal to the SQLite side. serverText() restores the dots inside a longer
// message so that users see the names they know, while the pass-through has nothing to restore.
void TestOracleTranslator::sqliteNamesTurnBackIntoTheServers()
{
    const QStringList routine{u"KORVA_PCP"_qs, u"PKG_INVENTARIO"_qs, u"PPL_SALDO_ANTERIOR"_qs};
    QCOMPARE(db::SqliteDialect::mangled(routine),
             u"KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR"_qs);
    QCOMPARE(
        sqlite.serverText(u"no such function: KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR"_qs),
        u"no such function: KORVA_PCP.PKG_INVENTARIO.PPL_SALDO_ANTERIOR"_qs);
    QCOMPARE(passThrough.serverText(u"ORA-00942: KORVA_PCP.X"_qs), u"ORA-00942: KORVA_PCP.X"_qs);
}

// Every text of the translation table and every library text, comments and
// spacing included; only a plain statement's trailing semicolon goes.
void TestOracleTranslator::passThroughKeepsTheText_data()
{
    // Brings in both columns of that table. The `sqlite` column is not read by this test, but a
    // row must fill it, hence the empty string for the library texts.
    translation_data();
    for (const auto &[name, text] : libraryTexts())
        QTest::newRow(qPrintable(u"library: "_qs + QString::fromUtf8(name))) << text << QString();
}

void TestOracleTranslator::passThroughKeepsTheText()
{
    QFETCH(QString, oracle);
    OracleTranslator::Translation result;
    try {
        result = translator(passThrough).translate(oracle);
    } catch (const db::DbError &e) {
        QFAIL(e.what());
    }
    // Outer white space is removed by the translation, so it is removed from the expectation too.
    QString expected = oracle.trimmed();
    // A block keeps its last semicolon because `END;` is part of its syntax. For a plain statement
    // it is a mere separator.
    if (!result.block && expected.endsWith(u';'))
        expected.chop(1);
    // Blocks among the library texts also come back as one statement, whereas SQLite gets one for
    // each inner statement.
    QCOMPARE(result.statements.size(), 1);
    QCOMPARE(result.statements.first().sql, expected);
}

// The text keeps both spellings, `:P_custo` and `:p_CUSTO`, but the list has one upper-case entry
// for them. Whoever binds the values has to match names without regard to case.
void TestOracleTranslator::passThroughNamesEachParameterOnce()
{
    const QString text =
        u"select 1 from t where a = :P_custo or b = :p_CUSTO or c = :id or d = :1 or e = :ID"_qs;
    const auto result = translator(passThrough).translate(text);
    const auto &statement = result.statements.first();
    QCOMPARE(statement.sql, text);
    QCOMPARE(statement.parameterNames, (QStringList{u"P_CUSTO"_qs, u"ID"_qs, u"1"_qs}));
    QVERIFY(statement.fixedBindings.isEmpty());
}

void TestOracleTranslator::passThroughSendsBlocksWhole_data()
{
    blocks_data();
}

void TestOracleTranslator::passThroughSendsBlocksWhole()
{
    QFETCH(QString, oracle);
    const auto result = translator(passThrough).translate(oracle);
    QVERIFY(result.block);
    QCOMPARE(result.statements.size(), 1);
    QCOMPARE(result.statements.first().sql, oracle.trimmed());

    // The block is sent as one statement, so names are collected across it: `:A` in the UPDATE
    // adds nothing to B and A. On SQLite the UPDATE would have a list of its own.
    const auto parameters =
        translator(passThrough)
            .translate(u"begin korva.p(:b, :a); update korva.t set x = :A; end"_qs);
    QCOMPARE(parameters.statements.first().parameterNames, (QStringList{u"B"_qs, u"A"_qs}));
}

void TestOracleTranslator::passThroughSetRoleKeepsThePasswordSecret()
{
    const QString text = u"SET ROLE korva_user IDENTIFIED BY \"Se\"\"gredo\""_qs;
    // The leading blanks check that trimming applies to this statement as well, since the result
    // is compared with the text that has none.
    const auto result = translator(passThrough).translate(u"  "_qs + text);
    QCOMPARE(result.statements.size(), 1);
    const auto &statement = result.statements.first();
    QCOMPARE(statement.sql, text);
    // There is nothing to bind, because the password stays in the text in the form the server
    // expects.
    QVERIFY(statement.parameterNames.isEmpty());
    // Marked secret, so that the connection keeps the text out of its cache.
    QCOMPARE(statement.fixedBindings.size(), 1);
    QCOMPARE(statement.fixedBindings.first().value.toString(), u"Se\"gredo"_qs);
    QVERIFY(statement.fixedBindings.first().secret);
}

void TestOracleTranslator::postgresTakesEveryLibraryText_data()
{
    libraryTextsPrepare_data();
}

// The same statements as on SQLite, each numbering its parameters $1..$N,
// with nothing of the server's spelling or of the SQLite names left.
void TestOracleTranslator::postgresTakesEveryLibraryText()
{
    QFETCH(QString, oracle);
    // This dialect is told the schemas as well, since its output has to be free of the known
    // schema names.
    const db::PostgresDialect postgres(serverSchemas);
    const auto onSqlite = translator().translate(oracle);
    // The table callback is left out: the library texts do not refer to a column by schema, table
    // and name.
    const auto onPostgres = OracleTranslator(postgres, serverSchemas).translate(oracle);
    QCOMPARE(onPostgres.block, onSqlite.block);
    QCOMPARE(onPostgres.statements.size(), onSqlite.statements.size());
    const QRegularExpression parameter(u"\\$(\\d+)"_qs);
    // Matches traces of the other forms: the ORA_ helpers, names joined with a double underscore,
    // `:name` and `?1` parameters, and an upper-case schema name.
    const QRegularExpression foreign(u"ORA_|[A-Z]__|:[A-Za-z0-9]|\\?\\d|KORVA"_qs);
    for (qsizetype i = 0; i < onPostgres.statements.size(); ++i) {
        const auto &statement = onPostgres.statements.at(i);
        QCOMPARE(statement.parameterNames, onSqlite.statements.at(i).parameterNames);
        // A set, because one parameter may occur several times: $1, $2, $1 gives {1, 2}. With its
        // size equal to the number of names and 1 to N all present, the numbering has no gaps.
        QSet<int> indices;
        auto match = parameter.globalMatch(statement.sql);
        while (match.hasNext())
            indices << match.next().captured(1).toInt();
        QCOMPARE(indices.size(), statement.parameterNames.size());
        for (int n = 1; n <= int(indices.size()); ++n)
            QVERIFY(indices.contains(n));
        // Literals and quoted names go first, since text such as 'Pendente' or "Data" may rightly
        // contain capitals.
        QString unquoted = statement.sql;
        unquoted.remove(QRegularExpression(u"'[^']*'|\"[^\"]*\""_qs));
        QVERIFY2(!unquoted.contains(foreign), qPrintable(statement.sql));
        // Names folded as PostgreSQL folds them: only the dialect's own
        // keywords stay in upper case.
        unquoted.remove(QRegularExpression(u"\\b(SELECT|AS|FROM|NULL|EXCEPT|DISTINCT)\\b"_qs));
        // With the dialect's own keywords removed, any capital left is a name that was not folded
        // to lower case, or a word copied from the source.
        QVERIFY2(!unquoted.contains(QRegularExpression(u"[A-Z]"_qs)), qPrintable(statement.sql));
    }
}

// The generated main() needs only the class declaration above, so the remaining test functions can
// be defined after it.
QTEST_GUILESS_MAIN(TestOracleTranslator)
namespace {

// `levels` copies of `open`, then `core`, then `levels` copies of `close`.
QString nested(const QString &open, const QString &core, const QString &close, int levels)
{
    // With "(", "1", ")" and 3 levels this gives `(((1)))`.
    return open.repeated(levels) + core + close.repeated(levels);
}

// Processor time of this thread, in seconds.
double threadSeconds()
{
    // Processor time leaves out the periods in which the thread waits for the processor, so other
    // load disturbs the measurement less than it would a wall clock.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

// One row for each construct that can contain itself. `open` and `close` must balance, and 40
// repeats must still make an accepted statement. A construct may count more than one level per
// repeat, as `-(+` with its two signs and a bracket might, provided that 40 repeats stay within
// the limit of 256.
void TestOracleTranslator::deepNestingIsAnError_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("core");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("brackets") << u"select "_qs << u"("_qs << u"1"_qs << u")"_qs << u" from dual"_qs;
    QTest::newRow("CASE") << u"select "_qs << u"case when 1 = 1 then "_qs << u"1"_qs << u" end"_qs
                          << u" from dual"_qs;
    QTest::newRow("function arguments")
        << u"select "_qs << u"nvl(1, "_qs << u"1"_qs << u")"_qs << u" from dual"_qs;
    QTest::newRow("sub-queries in the select list")
        << u"select "_qs << u"(select "_qs << u"1"_qs << u" from dual)"_qs << u" from dual"_qs;
    QTest::newRow("sub-queries in FROM")
        << u"select * from "_qs << u"(select * from "_qs << u"t"_qs << u")"_qs << QString();
    QTest::newRow("joins in brackets")
        << u"select * from "_qs << u"(t join "_qs << u"t"_qs << u" using (a))"_qs << QString();
    QTest::newRow("signs and brackets")
        << u"select "_qs << u"-(+"_qs << u"1"_qs << u")"_qs << u" from dual"_qs;
    QTest::newRow("IN lists") << u"select 1 from t where "_qs << u"a in (1, "_qs << u"1"_qs
                              << u")"_qs << QString();
    QTest::newRow("compound members")
        << QString() << u"("_qs << u"select 1 from dual"_qs << u")"_qs << QString();
}

void TestOracleTranslator::deepNestingIsAnError()
{
    QFETCH(QString, prefix);
    QFETCH(QString, open);
    QFETCH(QString, core);
    QFETCH(QString, close);
    QFETCH(QString, suffix);
    const auto statement = [&](int levels) {
        return prefix + nested(open, core, close, levels) + suffix;
    };
    // The limit has to hold on both targets, since even a text that is passed through unchanged is
    // parsed first.
    for (const db::Dialect *dialect :
         std::initializer_list<const db::Dialect *>{&sqlite, &passThrough}) {
        try {
            translator(*dialect).translate(statement(40));
        } catch (const db::DbError &e) {
            QFAIL(e.what());
        }
        // 300 repeats lie a little above the limit; 10000 check that the parser stops at the limit
        // with an error and does not use up the stack first.
        for (int levels : {300, 10000}) {
            const QString message = errorOf(statement(levels), *dialect);
            QVERIFY2(message.startsWith(u"SQL text nested more than 256 levels deep"_qs),
                     qPrintable(message));
        }
    }
}

void TestOracleTranslator::longFlatTextsAreNoNesting()
{
    // Long lists and chains are read in loops, not by going deeper.
    const QString terms = u"a + "_qs.repeated(20000) + u"a"_qs;
    // A run of prefix operators is the case where a recursive parser would go one call deeper per
    // word, so 20000 of them must be read in a loop.
    const QString nots = u"not "_qs.repeated(20000);
    const QString list = u"1, "_qs.repeated(20000) + u"1"_qs;
    // The minus signs are written with a blank between them, because two in a row would begin a
    // comment and hide the rest of the text.
    for (const QString &text :
         {u"select "_qs + terms + u" from t"_qs, u"select 1 from t where "_qs + nots + u"a = 1"_qs,
          u"select 1 from t where a in ("_qs + list + u")"_qs,
          u"select "_qs + u"- "_qs.repeated(20000) + u"1 from dual"_qs}) {
        try {
            QVERIFY(!translator().translate(text).statements.first().sql.isEmpty());
        } catch (const db::DbError &e) {
            QFAIL(e.what());
        }
    }
}

void TestOracleTranslator::sqliteKeywordsStandAsNames()
{
    const Database db = stubDatabase();
    QStringList keywords;
    // The list comes from the SQLite library in use, so keywords added by another release of it
    // are tested without a change here.
    for (int i = 0; i < sqlite3_keyword_count(); ++i) {
        const char *name = nullptr;
        int size = 0;
        // The name is not zero-terminated; its length comes back separately and has to be used.
        sqlite3_keyword_name(i, &name, &size);
        keywords << QString::fromUtf8(name, size);
    }
    QString columns;
    // The table gets a column A and one quoted column per keyword, so the texts below refer to
    // columns that exist.
    for (const QString &keyword : std::as_const(keywords))
        columns += u", \""_qs + keyword + u'"';
    const QByteArray create = (u"CREATE TABLE KW (A"_qs + columns + u')').toUtf8();
    QCOMPARE(sqlite3_exec(db.get(), create.constData(), nullptr, nullptr, nullptr), SQLITE_OK);

    // Words the server takes as names in every one of these places.
    const QStringList mustPass{u"GLOB"_qs,    u"REGEXP"_qs, u"MATCH"_qs, u"DO"_qs,
                               u"ANALYZE"_qs, u"PRAGMA"_qs, u"KEY"_qs,   u"ABORT"_qs};
    for (const QString &keyword : std::as_const(keywords)) {
        // Lower case in the source, so the name also has to be folded before it is quoted to match
        // the upper-case column.
        const QString name = keyword.toLower();
        // Four places for a name: column, column after a table, column alias, and table alias used
        // as a qualifier.
        const QStringList texts{u"select "_qs + name + u" from kw"_qs,
                                u"select kw."_qs + name + u" from kw"_qs,
                                u"select a "_qs + name + u" from kw"_qs,
                                u"select "_qs + name + u".a from kw "_qs + name};
        for (const QString &text : texts) {
            OracleTranslator::Translation translation;
            try {
                translation = translator().translate(text);
            } catch (const db::DbError &e) {
                // A refusal is allowed here, because many SQLite keywords are reserved by the
                // server too, such as SELECT. Only the words in mustPass may not be refused.
                QVERIFY2(!mustPass.contains(keyword), qPrintable(text + u": "_qs + e.message()));
                continue;
            }
            // Once accepted, the text must compile: a keyword that was left bare would show up as
            // a syntax error.
            const Prepared prepared = prepare(db.get(), translation.statements.first().sql);
            QVERIFY2(prepared, qPrintable(text + u" -> "_qs + translation.statements.first().sql));
            // The blank after `a` picks out the alias text alone; a column text such as `select
            // abort` does not match. The alias must come back as the keyword itself, without
            // quotes.
            if (text.startsWith(u"select a "_qs))
                QCOMPARE(QString::fromUtf8(sqlite3_column_name(prepared.get(), 0)), keyword);
        }
    }
}

void TestOracleTranslator::translationTimeGrowsLinearly()
{
    // `||` and `+` in turn, the worst case of a translator that rewrites the
    // text built so far at every operator.
    const auto statement = [](int kilobytes) {
        // Nine characters per pair, so 100 KB gives 102400 / 9 = 11377 pairs and twice as many
        // operators.
        const QString pair = u"a || b + "_qs;
        return u"select "_qs + pair.repeated(kilobytes * 1024 / int(pair.size())) + u"c from t"_qs;
    };
    const QString small = statement(100);
    const QString large = statement(1000);

    // The fastest of a few runs: the least disturbed by the machine's load.
    const auto fastest = [](const QString &text, int runs) {
        // Larger than any real measurement, so the first run replaces it.
        double seconds = 1e9;
        for (int i = 0; i < runs; ++i) {
            const double start = threadSeconds();
            translator().translate(text);
            seconds = std::min(seconds, threadSeconds() - start);
        }
        return seconds;
    };
    // The short text is repeated more often because a small disturbance weighs more on it; its
    // time is the divisor of the ratio.
    const double smallSeconds = fastest(small, 5);
    const double largeSeconds = fastest(large, 2);
    const auto translation = translator().translate(large);

    const QString &sql = translation.statements.first().sql;
    // The operators rank equally and group to the left, so the last `+` is the outermost call and
    // the text opens with the calls in turn, closing with C as the final argument.
    QVERIFY(sql.startsWith(u"SELECT ORA_ADD(ORA_CONCAT(ORA_ADD(ORA_CONCAT("_qs));
    QVERIFY(sql.endsWith(u", C) FROM T"_qs));
    // One ORA_ADD for each `+` shows that the measured run really translated the whole text.
    QCOMPARE(sql.count(u"ORA_ADD("_qs), large.count(u'+'));
    // Ten times the text: about ten times the time when linear, a hundred
    // or more when quadratic. The bound leaves room for a busy machine.
    const double ratio = largeSeconds / std::max(smallSeconds, 1e-4);
    qInfo("100 KB: %.1f ms, 1 MB: %.1f ms, ratio %.1f", smallSeconds * 1e3, largeSeconds * 1e3,
          ratio);
    // 50 lies between the factor of about 10 for linear growth and the 100 for quadratic growth,
    // so noise alone should not reach it.
    QVERIFY2(ratio < 50, qPrintable(QString::number(ratio)));
}

#include "tst_oracletranslator.moc"
