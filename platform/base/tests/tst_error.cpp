/*
 * Checks how an error's message and detail come together in the text a handler shows, and that the
 * static readers recover them from a std::exception reference. One table drives the main test; a
 * second test covers an exception that is not a base::Error.
 */
#include "base/error.h"

#include <QTest>
#include <stdexcept>

// The texts of the base error and of any other exception, as a handler reads
// them.
class tst_Error : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsOfAnError_data();
    void textsOfAnError();
    void textsOfAnyOtherException();
};

void tst_Error::textsOfAnError_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("what");

    // Without a detail the text is the message alone, with no line break and no empty brackets.
    QTest::newRow("message only") << QStringLiteral("Não foi possível imprimir o relatório.")
                                  << QString()
                                  << QStringLiteral("Não foi possível imprimir o relatório.");
    QTest::newRow("message and detail")
        << QStringLiteral("Não foi possível gravar o arquivo \"relatório.pdf\".")
        << QStringLiteral("Permissão negada")
        << QStringLiteral(
               "Não foi possível gravar o arquivo \"relatório.pdf\".\n[Permissão negada]");
    // The detail follows on a line of its own, after the message's own line breaks.
    QTest::newRow("message of several lines")
        << QStringLiteral("Linha um\nLinha dois") << QStringLiteral("Q_Lote")
        << QStringLiteral("Linha um\nLinha dois\n[Q_Lote]");
    QTest::newRow("empty message") << QString() << QString() << QString();
}

void tst_Error::textsOfAnError()
{
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(QString, what);

    const base::Error error(message, detail);
    QCOMPARE(error.message(), message);
    QCOMPARE(error.detail(), detail);
    QCOMPARE(error.text(), what);
    QCOMPARE(QString::fromUtf8(error.what()), what);

    // Caught as the standard exception, it still gives both texts.
    try {
        throw error;
    } catch (const std::exception &caught) {
        // messageOf() cannot just return what(), which carries the detail too; it has to find the
        // base::Error behind the reference.
        QCOMPARE(base::Error::messageOf(caught), message);
        QCOMPARE(base::Error::textOf(caught), what);
    }
}

void tst_Error::textsOfAnyOtherException()
{
    // A plain exception has no separate detail, so both readers give its what() text, decoded as
    // UTF-8.
    const std::runtime_error plain("ORA-00942: tabela ou visão não existe");
    QCOMPARE(base::Error::messageOf(plain),
             QStringLiteral("ORA-00942: tabela ou visão não existe"));
    QCOMPARE(base::Error::textOf(plain), QStringLiteral("ORA-00942: tabela ou visão não existe"));
}

QTEST_GUILESS_MAIN(tst_Error)
#include "tst_error.moc"
