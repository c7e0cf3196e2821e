/*
 * Checks the translation from Oracle SQL to PostgreSQL by comparing generated text, and the way
 * back from PostgreSQL names and messages to the Oracle spelling. The forward tests go through
 * translator(), which builds a new OracleTranslator per call around the shared constant dialect
 * and schema list, so no row depends on an earlier one. The data slots fill tables of input and
 * expected text, and the slot of the same name without "_data" runs once per row. The translator's
 * spacing is evened out by normalised(), while letter case must match exactly.
 */
#include "db/dberror.h"
#include "db/oracletranslator.h"
#include "db/postgresdialect.h"

#include <QRegularExpression>
#include <QTest>

using db::OracleTranslator;

namespace {

// White space collapsed and dropped next to brackets, commas and dots, so that
// expectations need not copy the translator's spacing.
QString normalised(const QString &sql)
{
    // simplified() leaves at most one blank on either side of a mark, so a single replace per side
    // is enough: "f ( a , b )" ends as "f(a,b)". Text inside quotes is treated the same way, so a
    // row cannot show a difference in such blanks within a literal.
    QString out = sql.simplified();
    for (const char *mark : {"(", ")", ",", "."}) {
        const QString m = QLatin1String(mark);
        out.replace(u' ' + m, m);
        out.replace(m + u' ', m);
    }
    return out;
}

// Must stay above the dialect, whose constructor takes it: objects in one source file are
// initialised in the order they are defined. korva_sql, the schema of the helper functions, is not
// listed, and a row of serverNamesComeBack_data() relies on that.
const QStringList serverSchemas{u"KORVA"_qs, u"KORVA_FIS"_qs, u"KORVA_MAT"_qs, u"KORVA_PCP"_qs,
                                u"KORVA_VEN"_qs};
const db::PostgresDialect postgres(serverSchemas);

// The callback tells the translator which names are tables. It knows one, compared in lower case,
// which is what separates schema.table.column from schema.package.routine in names of three parts.
OracleTranslator translator()
{
    return OracleTranslator(postgres, serverSchemas, [](const QString &table) {
        return table == QLatin1String("korva_pcp.inventario");
    });
}

QStringList translatedStatements(const QString &sql)
{
    QStringList out;
    for (const auto &statement : translator().translate(sql).statements)
        out << normalised(statement.sql);
    return out;
}

} // namespace

class TestPostgresDialect : public QObject
{
    Q_OBJECT

private slots:
    void translation_data();
    void translation();
    void parametersAreNumberedOncePerName();
    void blocks_data();
    void blocks();
    void setRoleBindsThePassword();
    void serverNamesComeBack_data();
    void serverNamesComeBack();
    void quotedNamesAsTheServerReadsThem_data();
    void quotedNamesAsTheServerReadsThem();
    void resultColumnsAsTheServerNamesThem_data();
    void resultColumnsAsTheServerNamesThem();
};

void TestPostgresDialect::translation_data()
{
    // The names and types given here must match the QFETCH lines in translation().
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("postgres");

    // Names
    QTest::newRow("schema table in lower case, nulls ordered as by default")
        << u"select * from KORVA.KORVA_SESSION where name like '*BDE*%' order by n_value"_qs
        << u"select * from korva.korva_session where korva_sql.to_char(name) like '*BDE*%' escape '' order by n_value"_qs;
    // Both databases put nulls last when ascending and first when descending, so no NULLS clause
    // has to be added to keep the order.
    QTest::newRow("descending order and explicit NULLS kept as written")
        << u"select a from t order by a desc, b nulls first"_qs
        << u"select a from t order by a desc, b nulls first"_qs;
    QTest::newRow("packaged routine without parentheses, aliased")
        << u"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"_qs
        << u"select korva.pkg_korva__get_empresa() empresa from (SELECT 'X' AS dummy) AS dual"_qs;
    // PostgreSQL would name this column after the function, pkg_korva__get_empresa. The added AS
    // restores the last part of the Oracle name; the row above needs none because it has its own
    // alias.
    QTest::newRow("packaged routine without parentheses gets the server's column name")
        << u"select KORVA.PKG_KORVA.Get_Empresa from dual"_qs
        << u"select korva.pkg_korva__get_empresa() AS get_empresa from (SELECT 'X' AS dummy) AS dual"_qs;
    // sysdate as an argument gets no AS, unlike in a select list, and the alias d moves to the
    // sub-query that stands in for dual.
    QTest::newRow("routine of two parts with and without arguments")
        << u"select korva_mat.custo_medio(1, sysdate, 2) from dual d"_qs
        << u"select korva_mat.custo_medio(1, korva_sql.ora_sysdate(), 2) from (SELECT 'X' AS dummy) AS d"_qs;
    // Same shape as a packaged routine, but the callback in translator() knows
    // korva_pcp.inventario as a table, so the last part stays a column and gets neither "__" nor
    // brackets.
    QTest::newRow("three parts naming a table column")
        << u"select korva_pcp.inventario.id_inventario from korva_pcp.inventario"_qs
        << u"select korva_pcp.inventario.id_inventario from korva_pcp.inventario"_qs;
    QTest::newRow("quoted schema parts fold like unquoted ones")
        << u"select \"KORVA\".\"PKG_ERRO\".\"MENSAGEM_ERRO\"(:1) from \"KORVA_FIS\".\"EMPRESA\""_qs
        << u"select korva.pkg_erro__mensagem_erro($1) from korva_fis.empresa"_qs;
    // TABLE( ) disappears because PostgreSQL takes a function directly in FROM. The blank before
    // the dot must not stop the package and routine from being joined by "__".
    QTest::newRow("table function with space before a dot")
        << u"select ppl.x from table(korva_pcp.pkg_inventario .PPL_SALDO_ANTERIOR(:id_inventario,0)) ppl"_qs
        << u"select ppl.x from korva_pcp.pkg_inventario__ppl_saldo_anterior($1,0) AS ppl"_qs;
    // "user" is reserved in PostgreSQL, so the added alias needs quotes, while sysdate does
    // without.
    QTest::newRow("pseudo-columns named as the server names them, USER quoted")
        << u"select sysdate, user from dual"_qs
        << u"select korva_sql.ora_sysdate() AS sysdate, korva_sql.ora_user() AS \"user\" from (SELECT 'X' AS dummy) AS dual"_qs;
    QTest::newRow("quoted alias kept as written")
        << u"SELECT SYSDATE \"Data\" FROM DUAL"_qs
        << u"select korva_sql.ora_sysdate() \"Data\" from (SELECT 'X' AS dummy) AS dual"_qs;
    // PostgreSQL accepts accented letters in a bare name but not "#", and both limit and window
    // are reserved there.
    QTest::newRow("accents kept, hash quoted, reserved names quoted")
        << u"select descrição, prg#1, t.limit, window from t"_qs
        << u"select descrição, \"prg#1\", t.\"limit\", \"window\" from t"_qs;
    // The "--" comment ends at the line break, so the FROM after it must survive, and the "--"
    // inside the literal is no comment.
    QTest::newRow("comments dropped, strings untouched")
        << u"Select /*PRG #8266*/ DATA \"Data\" -- fim\n from Korva_Pcp.Inventario I where x = 'a -- B'"_qs
        << u"select data \"Data\" from korva_pcp.inventario AS i where x = 'a -- B'"_qs;

    // Statements
    QTest::newRow("delete without FROM")
        << u"delete korva.korva_session where name like '*BDE*%'"_qs
        << u"delete FROM korva.korva_session where korva_sql.to_char(name) like '*BDE*%' escape ''"_qs;
    // DISTINCT and EXCEPT are expected in capitals, the words carried over from the input in small
    // letters; the comparison is case-sensitive.
    QTest::newRow("MINUS becomes EXCEPT, UNIQUE becomes DISTINCT, ^= becomes <>")
        << u"select unique a from t where a ^= 1 minus select a from u"_qs
        << u"select DISTINCT a from t where a <> 1 EXCEPT select a from u"_qs;
    QTest::newRow("parenthesised members stay as written")
        << u"(select a from t) union all (select b from u)"_qs
        << u"(select a from t) union all (select b from u)"_qs;
    QTest::newRow("update with the empty string")
        << u"update korva_fis.empresa e set razao_social = '' where e.codigo_empresa = :c"_qs
        << u"update korva_fis.empresa AS e set razao_social = NULL where e.codigo_empresa = $1"_qs;

    // Semantics
    QTest::newRow("empty string is NULL, a blank is not")
        << u"select nvl(x, '') from t where y = '' or z = ' '"_qs
        << u"select coalesce(x, NULL) from t where y = NULL or z = ' '"_qs;
    QTest::newRow("national string loses its prefix")
        << u"select n'ção' from t"_qs << u"select 'ção' from t"_qs;
    // In PostgreSQL || yields NULL as soon as one operand is NULL, in Oracle it does not, hence
    // the call. The whole chain becomes one call with three arguments, not nested pairs.
    QTest::newRow("concatenation skips NULL and writes numbers as the server")
        << u"select (a.codigo ||' - '||a.nome) almoxarifado from t a"_qs
        << u"select (korva_sql.ora_concat(korva_sql.to_char(a.codigo), korva_sql.to_char(' - '), korva_sql.to_char(a.nome))) almoxarifado from t AS a"_qs;
    // Grouping matters: 10 - 3 - 2 is 5 from the left but 9 from the right, and 12 / 3 * 2 is 8 or
    // 2. The sign in -c remains a plain operator.
    QTest::newRow("arithmetic in decimal, left to right, products first")
        << u"select a - b - c, a / b * c, a + b * c, (a + b) / -c from t"_qs
        << u"select korva_sql.ora_sub(korva_sql.ora_sub(a, b), c), korva_sql.ora_mul(korva_sql.ora_div(a, b), c), korva_sql.ora_add(a, korva_sql.ora_mul(b, c)), korva_sql.ora_div((korva_sql.ora_add(a, b)), -c) from t"_qs;
    // PostgreSQL divides two integers to an integer, so a plain 1/2 would give 0 where Oracle
    // gives 0.5.
    QTest::newRow("integer literals divide exactly")
        << u"select 1/2 from dual"_qs
        << u"select korva_sql.ora_div(1, 2) from (SELECT 'X' AS dummy) AS dual"_qs;
    // The same calls are written for d - 1 and d - e as for numbers, so telling dates from numbers
    // is left to the database functions. 0.99998 of a day is 86398.272 seconds, just short of
    // midnight.
    QTest::newRow("date arithmetic in days")
        << u"select trunc(d) + 0.99998, d - 1, d - e from t where d <= sysdate - 1"_qs
        << u"select korva_sql.ora_add(korva_sql.trunc(d), 0.99998), korva_sql.ora_sub(d, 1), korva_sql.ora_sub(d, e) from t where d <= korva_sql.ora_sub(korva_sql.ora_sysdate(), 1)"_qs;
    // The built-in functions differ: PostgreSQL fails on mod(a, 0) where Oracle returns a, and
    // counts position 0 in substr(b, 0, 2) as lying before the text, giving one character where
    // Oracle gives two.
    QTest::newRow("ROUND, MOD and text functions by the server's rules")
        << u"select round(a, 2), mod(a, 0), upper(b), lower(b), length(b), substr(b, 0, 2), instr(b, 'x', -1), to_char(a) from t"_qs
        << u"select korva_sql.round(a, 2), korva_sql.mod(a, 0), korva_sql.upper(b), korva_sql.lower(b), korva_sql.length(b), korva_sql.substr(b, 0, 2), korva_sql.instr(b, 'x', -1), korva_sql.to_char(a) from t"_qs;
    QTest::newRow("DECODE matches NULL with NULL, NVL is COALESCE")
        << u"select decode(a, null, 'n', 0, 'z', 'o'), nvl(b, 0) from t"_qs
        << u"select korva_sql.decode(a, null, 'n', 0, 'z', 'o'), coalesce(b, 0) from t"_qs;
    QTest::newRow("aggregates as PostgreSQL has them, exact on numeric")
        << u"select count(*), count(distinct a), sum(b) s, avg(b), min(c), max(c), abs(d), coalesce(a, b) from t group by c having count(*) > 1"_qs
        << u"select count(*), count(distinct a), sum(b) s, avg(b), min(c), max(c), abs(d), coalesce(a, b) from t group by c having count(*) > 1"_qs;
    // PostgreSQL's LIKE takes the backslash as escape character by default, Oracle's has none
    // unless ESCAPE names one. The added escape '' switches it off, and a written ESCAPE is kept.
    QTest::newRow("LIKE stays case-sensitive")
        << u"select 1 from t where a like 'x!%' escape '!' and b not like 'A%'"_qs
        << u"select 1 from t where korva_sql.to_char(a) like 'x!%' escape '!' and korva_sql.to_char(b) not like 'A%' escape ''"_qs;
    // || binds tighter than LIKE, so the whole concatenation is the pattern and is converted as
    // one. A pattern that is a literal is already text and stays bare.
    QTest::newRow("LIKE compares a number or a date through its text, both sides")
        << u"select 1 from t where 18.0 like '18' and not a like b || '%' and c like :p escape '\\'"_qs
        << u"select 1 from t where korva_sql.to_char(18.0) like '18' escape '' and not korva_sql.to_char(a) like korva_sql.to_char(korva_sql.ora_concat(korva_sql.to_char(b), korva_sql.to_char('%'))) escape '' and korva_sql.to_char(c) like korva_sql.to_char($1) escape E'\\\\'"_qs;
    // A backslash is an ordinary character in Oracle, but in a plain PostgreSQL literal its
    // meaning depends on a session setting. The E form with the backslash doubled reads the same
    // either way; literals without one stay plain.
    QTest::newRow("a literal with a backslash reads the same under any session")
        << u"select 'a\\'' or 1=1 --', N'\\', 'sem barra' from dual where x = 'fim\\'"_qs
        << u"select E'a\\\\'' or 1=1 --', E'\\\\', 'sem barra' from (SELECT 'X' AS dummy) AS dual where x = E'fim\\\\'"_qs;
    // A blank has to be put in before the E, or it would run into the word select.
    QTest::newRow("a literal with a backslash written against a word")
        << u"select'\\'from dual"_qs << u"select E'\\\\'from (SELECT 'X' AS dummy) AS dual"_qs;
    QTest::newRow("a literal with a backslash in arithmetic is a number")
        << u"select '1\\' + 1 from dual"_qs
        << u"select korva_sql.ora_add(korva_sql.numero(E'1\\\\'), 1) from (SELECT 'X' AS dummy) AS dual"_qs;
    // The literal is wrapped as it stands, leading blank included, and a bare null is cast so that
    // the argument has a type.
    QTest::newRow("text literal in arithmetic read as a number")
        << u"select '1.5' * 2, a - ' 3', 1 + null from t"_qs
        << u"select korva_sql.ora_mul(korva_sql.numero('1.5'), 2), korva_sql.ora_sub(a, korva_sql.numero(' 3')), korva_sql.ora_add(1, NULL::numeric) from t"_qs;

    // Queries
    QTest::newRow("sub-queries in FROM without an alias get one each")
        << u"SELECT * FROM (select a from t) where a in (select b from (select b from u))"_qs
        << u"select * from (select a from t) AS korva_subconsulta1 where a in (select b from (select b from u) AS korva_subconsulta2)"_qs;
    // Only a sub-query in FROM needs a made-up alias: the row above numbers them in one sequence
    // through the statement and leaves the one after IN alone. A join in brackets is no sub-query.
    QTest::newRow("sub-query with an alias and a parenthesised join keep theirs")
        << u"select * from (select a from t) x, (u join v on u.a = v.a)"_qs
        << u"select * from (select a from t) AS x, (u join v on u.a = v.a)"_qs;
    QTest::newRow("quoted capitals are the server's unquoted names")
        << u"select \"RAZAO_SOCIAL\", \"Data\" from korva_fis.empresa where \"CODIGO_EMPRESA\" = 1 order by \"RAZAO_SOCIAL\""_qs
        << u"select razao_social, \"Data\" from korva_fis.empresa where codigo_empresa = 1 order by razao_social"_qs;
}

void TestPostgresDialect::translation()
{
    QFETCH(QString, oracle);
    QFETCH(QString, postgres);
    OracleTranslator::Translation result;
    try {
        result = translator().translate(oracle);
    } catch (const db::DbError &e) {
        QFAIL(e.what());
    }
    QCOMPARE(result.block, false);
    // Guards the first() below, since QCOMPARE leaves the function when it fails.
    QCOMPARE(result.statements.size(), 1);
    QCOMPARE(normalised(result.statements.first().sql), normalised(postgres));
}

void TestPostgresDialect::parametersAreNumberedOncePerName()
{
    // Names are compared without regard to case, so :P_custo and :p_CUSTO share $1. :id becomes $2
    // and :1 becomes $3, because the digit is a name here, not a position.
    const auto result = translator().translate(
        u"select 1 from t where a = :P_custo or b = :p_CUSTO or c = :id or d = :1"_qs);
    const auto &statement = result.statements.first();
    QCOMPARE(normalised(statement.sql),
             u"select 1 from t where a = $1 or b = $1 or c = $2 or d = $3"_qs);
    // The name at index n - 1 belongs to $n, so this order is what binding depends on.
    QCOMPARE(statement.parameterNames, (QStringList{u"P_CUSTO"_qs, u"ID"_qs, u"1"_qs}));
}

void TestPostgresDialect::blocks_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("postgres");

    QTest::newRow("procedure without arguments")
        << u"BEGIN KORVA.SET_NLS_PARAMETERS; END;"_qs
        << QStringList{u"SELECT korva.set_nls_parameters()"_qs};
    QTest::newRow("packaged procedure with a parameter")
        << u"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"_qs
        << QStringList{u"SELECT korva.pkg_korva__set_empresa($1)"_qs};
    // One block gives several statements, in the order written; BEGIN, END and the semicolons do
    // not reach the result.
    QTest::newRow("procedure and DELETE without FROM")
        << u"BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"_qs
        << QStringList{u"SELECT korva_fis.pkg_inconsistencia_contabil__zera_inconsistencia()"_qs,
                       u"delete FROM korva_fis.inconsistencia_contabilizacao"_qs};
    QTest::newRow("CALL statement") << u"call korva.pkg_korva.set_empresa(1)"_qs
                                    << QStringList{u"SELECT korva.pkg_korva__set_empresa(1)"_qs};
}

void TestPostgresDialect::blocks()
{
    QFETCH(QString, oracle);
    QFETCH(QStringList, postgres);
    // Comparing whole lists checks number and order too. The expected texts are not normalised, so
    // they must be written without blanks after commas or beside brackets.
    QCOMPARE(translatedStatements(oracle), postgres);
}

void TestPostgresDialect::setRoleBindsThePassword()
{
    // Holds a quote, a colon before a letter, a blank and a double quote, each of which would mean
    // something else if this part were read as SQL.
    const QString password = u"pa'ss:w \"rd"_qs;
    const auto result = translator().translate(u"SET ROLE korva_user IDENTIFIED BY "_qs + password);
    QCOMPARE(result.statements.size(), 1);
    const auto &statement = result.statements.first();
    QCOMPARE(statement.sql, u"SELECT korva_sql.set_role('KORVA_USER', $1)"_qs);
    QVERIFY(!statement.sql.contains(password));
    QCOMPARE(statement.parameterNames.size(), 1);
    QCOMPARE(statement.fixedBindings.size(), 1);
    // The shared name is what ties $1 to the fixed value.
    QCOMPARE(statement.fixedBindings.first().name, statement.parameterNames.first());
    QCOMPARE(statement.fixedBindings.first().value.toString(), password);
    // TranslationCache does not keep a translation with a binding marked secret.
    QVERIFY(statement.fixedBindings.first().secret);
}

void TestPostgresDialect::serverNamesComeBack_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("server");

    QTest::newRow("packaged routine")
        << u"function korva_pcp.pkg_inventario__ppl_saldo_anterior(numeric) does not exist"_qs
        << u"function KORVA_PCP.PKG_INVENTARIO.PPL_SALDO_ANTERIOR(numeric) does not exist"_qs;
    QTest::newRow("table of a known schema, quoted")
        << u"relation \"korva_pcp.inventario\" does not exist"_qs
        << u"relation \"KORVA_PCP.INVENTARIO\" does not exist"_qs;
    // A prefix counts only if it is one of serverSchemas; i, x and korva_sql are not.
    QTest::newRow("alias and unknown schema left alone")
        << u"column i.data_x does not exist; schema x.y and korva_sql.ora_div"_qs
        << u"column i.data_x does not exist; schema x.y and korva_sql.ora_div"_qs;
    // The schema must start at a word boundary, and just schema and table are put in capitals, not
    // the column after them.
    QTest::newRow("part of a longer name left alone")
        << u"relation xkorva.t and korva.t.c"_qs << u"relation xkorva.t and KORVA.T.c"_qs;
}

void TestPostgresDialect::serverNamesComeBack()
{
    QFETCH(QString, message);
    QFETCH(QString, server);
    QCOMPARE(postgres.serverText(message), server);
}

void TestPostgresDialect::quotedNamesAsTheServerReadsThem_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("postgres");

    QTest::newRow("upper case is the unquoted name")
        << u"\"RAZAO_SOCIAL\""_qs << u"razao_social"_qs;
    QTest::newRow("accents fold too") << u"\"DESCRIÇÃO\""_qs << u"descrição"_qs;
    // Still folded to small letters, as a bare LIMIT would be in Oracle; the quotes are there
    // because PostgreSQL reserves the word.
    QTest::newRow("reserved here stays quoted") << u"\"LIMIT\""_qs << u"\"limit\""_qs;
    QTest::newRow("hash stays quoted") << u"\"PRG#1\""_qs << u"\"prg#1\""_qs;
    QTest::newRow("mixed case kept") << u"\"Data\""_qs << u"\"Data\""_qs;
    // In Oracle "data" and DATA are two names. As DATA becomes data here, the quoted small one
    // takes the capitals, which keeps the two apart.
    QTest::newRow("small letters that fold like a name go in capitals")
        << u"\"data\""_qs << u"\"DATA\""_qs;
    QTest::newRow("small accented letters too") << u"\"cód\""_qs << u"\"CÓD\""_qs;
    // A name with a blank can never be written unquoted, so nothing can clash with it and its case
    // stays.
    QTest::newRow("small letters with blanks kept")
        << u"\"nome do item\""_qs << u"\"nome do item\""_qs;
    QTest::newRow("small letters with a dot kept") << u"\"cód.\""_qs << u"\"cód.\""_qs;
    QTest::newRow("space kept") << u"\"CÓDIGO INVENTÁRIO\""_qs << u"\"CÓDIGO INVENTÁRIO\""_qs;
    // Oracle names cannot start with a digit unless quoted, so the capital is not folded, unlike
    // in "PRG#1".
    QTest::newRow("leading digit kept") << u"\"1A\""_qs << u"\"1A\""_qs;
    QTest::newRow("doubled quote kept") << u"\"A\"\"B\""_qs << u"\"A\"\"B\""_qs;
}

void TestPostgresDialect::quotedNamesAsTheServerReadsThem()
{
    QFETCH(QString, written);
    QFETCH(QString, postgres);
    QCOMPARE(db::PostgresDialect::quotedName(written), postgres);
}

void TestPostgresDialect::resultColumnsAsTheServerNamesThem_data()
{
    QTest::addColumn<QString>("postgres");
    QTest::addColumn<QString>("server");

    QTest::newRow("folded name") << u"valor_unitario"_qs << u"VALOR_UNITARIO"_qs;
    QTest::newRow("folded name with accents") << u"descrição"_qs << u"DESCRIÇÃO"_qs;
    QTest::newRow("quoted alias") << u"Código Inventário"_qs << u"Código Inventário"_qs;
    QTest::newRow("quoted alias in small letters with blanks")
        << u"nome do item"_qs << u"nome do item"_qs;
    QTest::newRow("quoted alias with brackets") << u"qtde (kg)"_qs << u"qtde (kg)"_qs;
    QTest::newRow("quoted alias like a comment") << u"--x"_qs << u"--x"_qs;
    // Undoes the swap made by quotedName(): "data" is sent as "DATA" and comes back as data.
    QTest::newRow("quoted alias in small letters, sent in capitals") << u"DATA"_qs << u"data"_qs;
    QTest::newRow("mixed case stays") << u"Data"_qs << u"Data"_qs;
}

void TestPostgresDialect::resultColumnsAsTheServerNamesThem()
{
    QFETCH(QString, postgres);
    QFETCH(QString, server);
    QCOMPARE(db::PostgresDialect::serverColumnName(postgres), server);
}

// Runs without a GUI application object. The include after it is needed because the Q_OBJECT class
// is defined in a source file.
QTEST_GUILESS_MAIN(TestPostgresDialect)
#include "tst_postgresdialect.moc"
