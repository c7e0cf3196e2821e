/*
 * Creates the server's SQLite schema by running one SQL script held in a string constant.
 * createSchema hands the whole text to sqlite3_exec, which works through it in order: the tables,
 * each followed by its indexes, then the rows of error messages, so an index or insert finds its
 * table in place. Existing tables and indexes are recognised by name alone, which means that a
 * column edited in the script does not reach a database that already has the table. A failure
 * surfaces as a std::runtime_error carrying SQLite's message.
 */
#include "server/server.h"

#include <stdexcept>
#include <string>

namespace server {

namespace {

// The tables of the server schemas, S.NAME stored as S__NAME. Dates are day
// numbers since 1899-12-30 (DATE), numbers NUMBER, text VARCHAR2(n). The big
// tables are clustered on their key (WITHOUT ROWID).
const char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS KORVA_FIS__EMPRESA (
    CODIGO_EMPRESA      NUMBER NOT NULL PRIMARY KEY,
    RAZAO_SOCIAL        VARCHAR2(100) NOT NULL,
    NOME_FANTASIA       VARCHAR2(60),
    CNPJ                VARCHAR2(18)
);

CREATE TABLE IF NOT EXISTS KORVA_MAT__ALMOXARIFADO (
    CODIGO_ALMOXARIFADO NUMBER NOT NULL PRIMARY KEY,
    NOME                VARCHAR2(60) NOT NULL,
    CODIGO_EMPRESA      NUMBER NOT NULL REFERENCES KORVA_FIS__EMPRESA (CODIGO_EMPRESA)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS KORVA_VEN__PRODUTO (
    SEQUENCIAL_PRODUTO  NUMBER NOT NULL PRIMARY KEY,
    CODIGO_PRODUTO      NUMBER NOT NULL,
    CODIGO_MATERIAL     NUMBER NOT NULL,
    DESCRICAO           VARCHAR2(120) NOT NULL,
    UNIDADE             VARCHAR2(6),
    ESPECIE             VARCHAR2(20)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS KORVA_VEN__PRODUTO_CODIGO ON KORVA_VEN__PRODUTO (CODIGO_PRODUTO);

CREATE TABLE IF NOT EXISTS KORVA_VEN__TABELA_PRECO (
    SEQUENCIAL_TABELA_PRECO NUMBER NOT NULL PRIMARY KEY,
    NUMERO_TABELA       NUMBER NOT NULL,
    DESCRICAO           VARCHAR2(60) NOT NULL,
    CANCELADO           NUMBER DEFAULT 0 NOT NULL,
    CODIGO_EMPRESA      NUMBER
);
CREATE INDEX IF NOT EXISTS KORVA_VEN__TABELA_PRECO_NUMERO
    ON KORVA_VEN__TABELA_PRECO (NUMERO_TABELA);

-- Items of a price table with their validity; read by
-- KORVA_VEN.PKG_AJUSTE_PRECO_ITEM.PRECO_CALCULADO_DATA.
CREATE TABLE IF NOT EXISTS KORVA_VEN__TABELA_PRECO_ITEM (
    SEQUENCIAL_TABELA_PRECO NUMBER NOT NULL,
    SEQUENCIAL_PRODUTO  NUMBER NOT NULL,
    DATA_INICIO_VIGENCIA DATE NOT NULL,
    DATA_FIM_VIGENCIA   DATE,
    PRECO               NUMBER NOT NULL,
    PERCENTUAL_AJUSTE   NUMBER,
    PRIMARY KEY (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, DATA_INICIO_VIGENCIA)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS KORVA_VEN__PARAMETROS (
    CODIGO_EMPRESA      NUMBER NOT NULL PRIMARY KEY,
    TABELA_PRECO_ESTOQUE NUMBER
);

CREATE TABLE IF NOT EXISTS KORVA_PCP__INVENTARIO (
    ID_INVENTARIO       NUMBER NOT NULL PRIMARY KEY,
    DATA                DATE NOT NULL,
    DATA_INICIO_CONTAGEM DATE,
    DATA_FIM_CONTAGEM   DATE,
    DATA_BASE_ESTOQUE   DATE,
    SITUACAO            NUMBER DEFAULT 0 NOT NULL,
    CODIGO_ALMOXARIFADO NUMBER NOT NULL,
    DESCRICAO           VARCHAR2(100),
    USUARIO             VARCHAR2(30)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS KORVA_PCP__INVENTARIO_DATA ON KORVA_PCP__INVENTARIO (DATA);

CREATE TABLE IF NOT EXISTS KORVA_PCP__INVENTARIO_PRODUTO (
    ID_INVENTARIO_PRODUTO NUMBER NOT NULL PRIMARY KEY,
    ID_INVENTARIO       NUMBER NOT NULL,
    SEQUENCIAL_PRODUTO  NUMBER NOT NULL
) WITHOUT ROWID;
CREATE UNIQUE INDEX IF NOT EXISTS KORVA_PCP__INVENTARIO_PRODUTO_INV
    ON KORVA_PCP__INVENTARIO_PRODUTO (ID_INVENTARIO, SEQUENCIAL_PRODUTO);

-- Labelled boxes. A box is in stock in CODIGO_ALMOXARIFADO from DATA_ETIQUETA
-- until DATA_MOVIMENTACAO_SAIDA (empty while it stays). DESCRICAO_ETIQUETA is
-- the product name printed on the label where it differs from the product's.
CREATE TABLE IF NOT EXISTS KORVA_PCP__LOTE_ENTRADA (
    ID_LOTE_ENTRADA     NUMBER NOT NULL PRIMARY KEY,
    NUMERO_CAIXA        NUMBER NOT NULL,
    SEQUENCIAL_PRODUTO  NUMBER NOT NULL,
    CODIGO_ALMOXARIFADO NUMBER NOT NULL,
    PESO                NUMBER NOT NULL,
    DATA_ETIQUETA       DATE NOT NULL,
    DATA_MOVIMENTACAO_SAIDA DATE,
    DESCRICAO_ETIQUETA  VARCHAR2(120)
) WITHOUT ROWID;
-- The boxes of a product in a warehouse by label date, with what the balance
-- before a count reads of them (KORVA_PCP.PKG_INVENTARIO.PPL_SALDO_ANTERIOR):
-- the balance reads this index alone, never the table. It supersedes the
-- narrower KORVA_PCP__LOTE_ENTRADA_ESTOQUE of older databases.
CREATE INDEX IF NOT EXISTS KORVA_PCP__LOTE_ENTRADA_SALDO
    ON KORVA_PCP__LOTE_ENTRADA (CODIGO_ALMOXARIFADO, SEQUENCIAL_PRODUTO, DATA_ETIQUETA,
                                DATA_MOVIMENTACAO_SAIDA, PESO, DESCRICAO_ETIQUETA);
DROP INDEX IF EXISTS KORVA_PCP__LOTE_ENTRADA_ESTOQUE;
CREATE INDEX IF NOT EXISTS KORVA_PCP__LOTE_ENTRADA_CAIXA
    ON KORVA_PCP__LOTE_ENTRADA (NUMERO_CAIXA);

-- One box read during a count. LEITURA: 'M' read in the warehouse, 'A' a box
-- that had already left and was added to the count.
CREATE TABLE IF NOT EXISTS KORVA_PCP__INVENTARIO_CONTAGEM (
    ID_INVENTARIO_CONTAGEM NUMBER NOT NULL PRIMARY KEY,
    ID_INVENTARIO_PRODUTO NUMBER NOT NULL,
    ID_LOTE_ENTRADA     NUMBER NOT NULL,
    LEITURA             VARCHAR2(1) NOT NULL,
    DATA_LEITURA        DATE,
    USUARIO             VARCHAR2(30)
);
-- The counted boxes of an inventory product with their reading code: the
-- reading rule of the report's count and of its box query reads this index
-- alone, then each box by its key.
CREATE INDEX IF NOT EXISTS KORVA_PCP__INVENTARIO_CONTAGEM_PRODUTO
    ON KORVA_PCP__INVENTARIO_CONTAGEM (ID_INVENTARIO_PRODUTO, ID_LOTE_ENTRADA, LEITURA);
CREATE INDEX IF NOT EXISTS KORVA_PCP__INVENTARIO_CONTAGEM_LOTE
    ON KORVA_PCP__INVENTARIO_CONTAGEM (ID_LOTE_ENTRADA);

-- Unit cost of a product in a warehouse from DATA on; read by
-- KORVA_PCP.PKG_CUSTO_PRODUTO.CUSTO_PRODUTO.
CREATE TABLE IF NOT EXISTS KORVA_PCP__CUSTO_PRODUTO (
    SEQUENCIAL_PRODUTO  NUMBER NOT NULL,
    CODIGO_ALMOXARIFADO NUMBER NOT NULL,
    DATA                DATE NOT NULL,
    CUSTO_UNITARIO      NUMBER NOT NULL,
    PRIMARY KEY (SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, DATA)
) WITHOUT ROWID;

-- Weighted average cost of a material in a company from DATA on; read by
-- KORVA_MAT.CUSTO_MEDIO.
CREATE TABLE IF NOT EXISTS KORVA_MAT__CUSTO_MEDIO_HISTORICO (
    CODIGO_MATERIAL     NUMBER NOT NULL,
    CODIGO_EMPRESA      NUMBER NOT NULL,
    DATA                DATE NOT NULL,
    CUSTO_MEDIO         NUMBER NOT NULL,
    PRIMARY KEY (CODIGO_MATERIAL, CODIGO_EMPRESA, DATA)
) WITHOUT ROWID;

-- Material entries into a warehouse; read by KORVA_MAT.F_VALOR_ULTIMA_ENTRADA.
CREATE TABLE IF NOT EXISTS KORVA_MAT__ENTRADA_MATERIAL (
    ID_ENTRADA          NUMBER NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA      NUMBER NOT NULL,
    CODIGO_ALMOXARIFADO NUMBER NOT NULL,
    CODIGO_MATERIAL     NUMBER NOT NULL,
    DATA_ENTRADA        DATE NOT NULL,
    QUANTIDADE          NUMBER NOT NULL,
    VALOR_UNITARIO      NUMBER NOT NULL,
    DOCUMENTO           VARCHAR2(30)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS KORVA_MAT__ENTRADA_MATERIAL_ULTIMA
    ON KORVA_MAT__ENTRADA_MATERIAL
       (CODIGO_MATERIAL, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, DATA_ENTRADA, ID_ENTRADA);

-- What the accounting rules find wrong with a fiscal document: the posting
-- routine KORVA_FIS.PKG_CONTABILIZACAO.CONTABILIZA_DOCUMENTO fails with these.
CREATE TABLE IF NOT EXISTS KORVA_FIS__DOCUMENTO_PENDENCIA (
    CODIGO_EMPRESA      NUMBER NOT NULL,
    DOCUMENTO           VARCHAR2(30) NOT NULL,
    SEQUENCIA           NUMBER NOT NULL,
    DATA                DATE,
    CHAVE               NUMBER,
    ESPECIE             VARCHAR2(30),
    DESCRICAO_ERRO      VARCHAR2(4000),
    PRIMARY KEY (CODIGO_EMPRESA, DOCUMENTO, SEQUENCIA)
) WITHOUT ROWID;

-- Inconsistencies of failed postings, written by
-- KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA.
CREATE TABLE IF NOT EXISTS KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA      NUMBER,
    DATA                DATE,
    CHAVE               NUMBER,
    ESPECIE             VARCHAR2(30),
    DOCUMENTO           VARCHAR2(30),
    DESCRICAO_ERRO      VARCHAR2(4000),
    USUARIO             VARCHAR2(30),
    DATA_REGISTRO       DATE
);

-- Messages for the user per error pattern (KORVA.PKG_ERRO.MENSAGEM_ERRO).
-- PADRAO is a case-sensitive LIKE pattern over the whole error text; in
-- MENSAGEM "&1" stands for the text without its "ORA-NNNNN: " prefix, and an
-- empty MENSAGEM shows that text itself.
CREATE TABLE IF NOT EXISTS KORVA__ERRO_MENSAGEM (
    SEQUENCIA           NUMBER NOT NULL PRIMARY KEY,
    PADRAO              VARCHAR2(400) NOT NULL,
    MENSAGEM            VARCHAR2(4000)
);

-- Database roles and the salted SHA-256 hash of their password (hex).
CREATE TABLE IF NOT EXISTS KORVA__ROLE_SENHA (
    ROLE_NAME           VARCHAR2(30) NOT NULL PRIMARY KEY,
    SALT                VARCHAR2(64) NOT NULL,
    HASH                VARCHAR2(64) NOT NULL
);

INSERT OR IGNORE INTO KORVA__ERRO_MENSAGEM (SEQUENCIA, PADRAO, MENSAGEM) VALUES
  (10, '%ORA-20___:%', NULL),
  (20, '%ORA-00001:%',
   'Registro duplicado: já existe um registro com esta identificação.' || char(10) ||
   'Verifique os dados informados.'),
  (21, '%UNIQUE constraint failed%',
   'Registro duplicado: já existe um registro com esta identificação.' || char(10) ||
   'Verifique os dados informados.'),
  (30, '%ORA-02292:%',
   'O registro não pode ser excluído: existem outros registros ligados a ele.'),
  (31, '%ORA-02291:%',
   'O registro faz referência a um registro que não existe.'),
  (32, '%FOREIGN KEY constraint failed%',
   'Operação não permitida: o registro está ligado a outros registros.'),
  (40, '%ORA-01400:%', 'Campo obrigatório não informado.' || char(10) || '&1'),
  (41, '%NOT NULL constraint failed%', 'Campo obrigatório não informado.' || char(10) || '&1'),
  (50, '%ORA-01979:%',
   'Senha inválida para o papel de acesso ao banco de dados.' || char(10) ||
   'Contate o administrador do sistema.'),
  (51, '%ORA-01017:%', 'Usuário ou senha do banco de dados inválidos.'),
  (60, '%ORA-00942:%',
   'Tabela ou visão não encontrada no banco de dados.' || char(10) || '&1'),
  (61, '%no such table%',
   'Tabela ou visão não encontrada no banco de dados.' || char(10) || '&1'),
  (62, '%ORA-00904:%',
   'Rotina ou coluna não encontrada no banco de dados.' || char(10) || '&1'),
  (63, '%no such function%',
   'Rotina ou coluna não encontrada no banco de dados.' || char(10) || '&1'),
  (70, '%ORA-01722:%', 'Número inválido.'),
  (80, '%ORA-00054:%',
   'O registro está em uso por outro usuário.' || char(10) || 'Tente novamente em instantes.'),
  (81, '%database is locked%',
   'O banco de dados está ocupado.' || char(10) || 'Tente novamente em instantes.'),
  (90, '%ORA-03113:%', 'A conexão com o banco de dados foi perdida.'),
  (91, '%ORA-03114:%', 'A conexão com o banco de dados foi perdida.'),
  (92, '%ORA-12154:%', 'Banco de dados não encontrado.' || char(10) || '&1');
)sql";

} // namespace

// SQLite reads the script's column types as affinities: NUMBER and DATE give NUMERIC, VARCHAR2
// gives TEXT because the name contains CHAR. The text '12' put into a NUMBER column is stored as
// the integer 12, while the length in VARCHAR2(60) is not enforced. NUMBER NOT NULL PRIMARY KEY is
// no alias of the rowid, which takes the type INTEGER, and in a rowid table SQLite would accept
// NULL in such a key if NOT NULL were dropped. The REFERENCES clause of KORVA_MAT__ALMOXARIFADO is
// checked only on connections that have foreign keys switched on.
void createSchema(sqlite3 *db)
{
    // Receives the text that sqlite3_exec allocates when a statement fails. After a successful run
    // it is null, so only the failing branch has something to free.
    char *error = nullptr;
    // The script contains no BEGIN. Inside a caller's transaction its statements belong to that
    // transaction; otherwise each commits by itself, and those before a failing one stay in the
    // database while the rest do not run. A later run then adds what is missing. For the message
    // rows the test is the key SEQUENCIA: INSERT OR IGNORE keeps a row 40 whose text was changed
    // in the database, and brings back a row 40 that was deleted. New wording in the script
    // therefore needs an update of existing databases. The callback is null because no statement
    // returns rows.
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied into a std::string before SQLite's buffer is freed. error can
        // still be null here, for instance when there was no memory for the text, and a
        // std::string must not be built from a null pointer, hence the empty fallback; the
        // exception then reads just "server schema: ". With a locked database it reads "server
        // schema: database is locked".
        const std::string message = std::string("server schema: ") + (error ? error : "");
        // The text came from SQLite's allocator, so it goes back through sqlite3_free rather than
        // free or delete; a null pointer is accepted and does nothing. This has to come before the
        // throw, since error is a plain pointer that no destructor releases.
        sqlite3_free(error);
        // The exception carries the text but not the result code. The connection stays open and
        // remains the caller's, who can ask sqlite3_errcode on db, before any further call on it,
        // to tell a busy database from another failure.
        throw std::runtime_error(message);
    }
}

} // namespace server
