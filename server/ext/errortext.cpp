/*
** KORVA.PKG_ERRO.MENSAGEM_ERRO: an error text turned into the message the
** user reads.
**
**   KORVA__PKG_ERRO__MENSAGEM_ERRO(text)   the message for `text`; NULL for NULL
**
** The rows of KORVA__ERRO_MENSAGEM (server::createSchema writes the built-in
** ones) are tried in the order of SEQUENCIA: PADRAO is a case-sensitive LIKE
** pattern (like.cpp) over the whole text; the first that matches gives
** MENSAGEM (may span several lines), in which "&1" stands for the text without
** its technical prefix ("ORA-00001: ", "PLS-00201: ") and surrounding blank
** space; an empty MENSAGEM gives that text itself. With no match, or without
** the table, the text without its prefix is the message; an empty message is
** NULL. The function never fails on its own.
*/
#include "ext_p.h"
#include "helpers_p.h"
#include "statement_p.h"

#include <QRegularExpression>
#include <QString>

namespace server::ext {

namespace {

// The error text without its technical prefix ("ORA-00001: ", "PLS-00201: ")
// and without surrounding blank space.
QString errorDetail(const QString &text)
{
    static const QRegularExpression prefix(QStringLiteral("^\\s*[A-Z]{2,3}-\\d{5}:\\s*"));
    QString detail = text;
    detail.remove(prefix);
    return detail.trimmed();
}

// Turns an error text into the message the user sees. The rows of
// KORVA__ERRO_MENSAGEM are tried in the order of SEQUENCIA: PADRAO is a
// case-sensitive LIKE pattern over the whole text; the first that matches gives
// MENSAGEM (may span several lines), in which "&1" stands for the text without
// its technical prefix; an empty MENSAGEM gives that text itself. With no
// match, or without the table, the text without its prefix is the message.
void mensagemErroFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = valueString(argv[0]);
    const QString detail = errorDetail(text);
    QString message = detail;
    Statement st(sqlite3_context_db_handle(ctx),
                 "SELECT PADRAO, MENSAGEM FROM KORVA__ERRO_MENSAGEM ORDER BY SEQUENCIA");
    if (st.ok()) {
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const auto column = [&](int c) {
                return QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(st.get(), c)),
                    sqlite3_column_bytes(st.get(), c));
            };
            if (!likeText(column(0), text))
                continue;
            const QString translated = column(1);
            if (!translated.isEmpty())
                message = QString(translated).replace(QStringLiteral("&1"), detail);
            break;
        }
    }
    if (message.isEmpty())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, message.toUtf8());
}

const Function kFunctions[] = {
    {"KORVA__PKG_ERRO__MENSAGEM_ERRO", 1, 0, mensagemErroFunc},
};

} // namespace

int registerErrorText(sqlite3 *db, Session *state, const char **failedName)
{
    return registerFunctions(db, kFunctions, state, failedName);
}

} // namespace server::ext
