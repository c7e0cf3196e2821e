/*
 * Small SQL helpers over db::Query that take the same path: set the text, bind what varies, open,
 * and copy the result out before the local query ends. Nothing is kept between calls, so their
 * order is free, except that ParametrosSessaoBDE removes the rows it has read.
 */
#include "data/u_korva.h"

#include "db/query.h"

namespace {

const QString dataBase = QStringLiteral("Data_Base");

} // namespace

QString NomeEmpresa(double empresa)
{
    if (empresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query q(dataBase);
    q.setSql({QStringLiteral(
        "select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.open();
    QString name = q.fieldByName(QStringLiteral("NOME")).asString();
    // Edits the text in place, letter by letter, where toUpper would raise accented letters too:
    // "São João" becomes "SãO JOãO".
    for (QChar &c : name) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return name;
}

QVariant BuscaCampo(const QString &table, const QString &column, const QString &keyColumn,
                    const QString &condition, const QVariant &key)
{
    db::Query q(QStringLiteral("data_base"));
    QStringList sql{QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                    QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the condition from widening the match beyond the key.
    if (!condition.isEmpty())
        sql.append(QStringLiteral("AND (") + condition + QLatin1Char(')'));
    q.setSql(sql);
    q.paramByName(QStringLiteral("1")).setAsString(key.isNull() ? QString() : key.toString());
    q.open();
    if (q.isEmpty())
        return {};
    return q.field(0).asVariant();
}

QVariant EmpresaAtual()
{
    db::Query q(dataBase);
    q.setSql({QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")});
    q.open();
    return QVariant(int(q.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

QDateTime DataServidor()
{
    db::Query q(dataBase);
    q.setSql({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

QString ParametrosSessaoBDE()
{
    const QString marker = QStringLiteral("*BDE*");
    db::Query q(QStringLiteral("data_base"));
    q.setSql({QStringLiteral(
        "select * from korva.korva_session where name like '*BDE*%' order by n_value")});
    q.open();
    QString text;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("name")).asString();
        // A row named "*BDE*LANG" with the value "PT" gives "LANG=PT" and a line end.
        name.remove(marker, Qt::CaseSensitive);
        text += name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString() +
                QStringLiteral("\r\n");
    }
    // The rows are already copied into text, so the same query object can take the delete.
    q.setSql({QStringLiteral("delete korva.korva_session where name like '*BDE*%'")});
    q.execSql();
    return text;
}
