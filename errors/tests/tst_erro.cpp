/*
 * Drives the error dialog and the guard through real modal loops and checks what the user sees,
 * what is copied and what the server was asked. Before each data row init builds a fresh database,
 * data module and dialog and installs the dialog as exception handler; cleanup takes them down in
 * reverse. A test starts a ModalWatcher, causes an error through app::guard or Translate, and the
 * watcher's callback reads and closes the window from inside the blocking call. The comparisons
 * therefore come after that call has returned, on values the callback stored.
 */
#include "errorfixture.h"

#include "app/formerror.h"
#include "app/guard.h"
#include "app/libraryapplication.h"
#include "db/dberror.h"
#include "errors/tf_erro.h"
#include "errors/tf_processarcontabilizacaoinconsistencia.h"
#include "forms/speedbutton.h"
#include "i18n/langdispatcher.h"
#include "office/officeerror.h"
#include "report/reporterror.h"
#include "tests/support/scripteddialogs.h"
#include "xlsx/xlsxerror.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

// The error dialog and the exception handler on a real server database: the
// ordinary path with the server's translation, the accounting path with the
// inconsistency list, and what shows when reporting fails itself.
class tst_Erro : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around every data row, not just every test function, so rows
    // cannot see each other's records or dialog state.
    void init();
    void cleanup();

    void ordinaryErrorIsTranslated_data();
    void ordinaryErrorIsTranslated();
    void libraryErrorIsShownWithItsDetail_data();
    void libraryErrorIsShownWithItsDetail();
    void errorWithoutTheDialogShowsPlainBox_data();
    void errorWithoutTheDialogShowsPlainBox();
    void closingTheDialog_data();
    void closingTheDialog();
    void copyHoldsOnlyTheLastError();
    void menuNamesEnterInTheActiveLanguage_data();
    void menuNamesEnterInTheActiveLanguage();
    void dialogLooksAsDesigned();
    void postingErrorShowsAndClearsInconsistencies_data();
    void postingErrorShowsAndClearsInconsistencies();
    void postingErrorWithNothingRecordedShowsNothing();
    void failureWhileReportingKeepsTheOriginalError_data();
    void failureWhileReportingKeepsTheOriginalError();
    void serverErrorsReadTheSameOnEveryServer_data();
    void serverErrorsReadTheSameOnEveryServer();
    void unreachableServerIsToldWithoutIt_data();
    void unreachableServerIsToldWithoutIt();

private:
    // Asks through the test server object rather than through Database1. On SQLite an authorizer
    // that refuses the table refuses this count too, so it has to be removed first.
    int inconsistencyRows()
    {
        return m_fixture->server
            ->value(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"))
            .toInt();
    }
    // The connection is gone and the database cannot connect by itself: it
    // points at a server that is not there.
    void loseTheServer()
    {
        // The adopted handle is dropped first; otherwise the library would go on using the live
        // connection and the new options would not matter.
        m_fixture->module->Database1->setHandle(nullptr);
        QVariantMap options = m_fixture->server->connectOptions();
        // The SQLite options name a file, the PostgreSQL ones a host, where a value starting with
        // a slash is a socket folder. Either way insert overwrites the working value with a path
        // that cannot be opened.
        options.insert(options.contains(QStringLiteral("file")) ? QStringLiteral("file")
                                                                : QStringLiteral("host"),
                       QStringLiteral("/nonexistent/folder/server"));
        m_fixture->module->Database1->setDriverOptions(options);
    }
    // The statements the host connection was sent since startTrace, upper
    // case, one spelling for both back ends.
    QString traced() const;

    // Declared before the dialog, so that even without cleanup the dialog would be destroyed
    // first, while the data module still exists.
    std::unique_ptr<ErrorFixture> m_fixture;
    std::unique_ptr<TF_Erro> m_dialog;
};

namespace {

// Picks the exception class throwError raises. A data row can hold such a value, while it could
// not hold the different exception types themselves.
enum class Kind
{
    Database,
    Report,
    Spreadsheet,
    Office,
    Form,
};

// Throws the library error of the given kind with a user message and a detail. Form leaves the
// switch and reaches the last throw, so the function keeps its noreturn promise for a value
// outside the enum as well.
[[noreturn]] void throwError(Kind kind, const QString &message, const QString &detail)
{
    switch (kind) {
    case Kind::Database:
        throw db::DbError::make(message, 1, detail);
    case Kind::Report:
        throw report::ReportError(message, detail);
    case Kind::Spreadsheet:
        throw xlsx::Error(message, detail);
    case Kind::Office:
        throw office::Error(message, detail);
    case Kind::Form:
        break;
    }
    throw app::FormError(message, detail);
}

// The copied text is this heading, the lines shown, a blank line, the second heading and the
// technical message. The tests build their expected clipboard from these parts.
const QString Heading1 = QStringLiteral("****** Mensagem Exibida ******");
const QString Heading2 = QStringLiteral("****** Mensagem Técnica ******");

// Ends every line with CR LF, the last one included: {"a", ""} becomes "a\r\n\r\n". The copied
// text is compared exactly, so this final line end counts.
QString withCrLf(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// A statement that posts a document of company 1. With the demo data, documents 000123 and 000124
// fail with the accounting marker and leave inconsistencies behind. The number goes into the
// quoted text as it is, so it must hold no quote.
QString posting(const QString &documento)
{
    return QStringLiteral("BEGIN KORVA_FIS.PKG_CONTABILIZACAO.CONTABILIZA_DOCUMENTO(1, '%1'); END;")
        .arg(documento);
}

// Refuses every read of the inconsistency table (SQLite).
int refuseList(void *, int action, const char *table, const char *, const char *, const char *)
{
    // SQLite asks this callback while it compiles a statement, passing the table name as the third
    // argument for a read. Denying it makes the compilation fail with a message naming the table,
    // which the test looks for. Inserts and deletes arrive as other actions and pass.
    if (action == SQLITE_READ && table &&
        QByteArray(table) == QByteArrayLiteral("KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO"))
        return SQLITE_DENY;
    return SQLITE_OK;
}

} // namespace

void tst_Erro::init()
{
    // The fixture comes first: it makes the server and sets the global data module the library's
    // queries work through.
    m_fixture = std::make_unique<ErrorFixture>();
    m_dialog = std::make_unique<TF_Erro>();
    F_Erro = m_dialog.get();
    // The handler looks up F_Erro when an error arrives, so F_Erro must point at this dialog for
    // as long as the handler is installed.
    app::LibraryApplication::instance().setExceptionHandler(
        [](QObject *sender, const std::exception &e) { F_Erro->Translate(sender, e); });
    // Three lines with CR LF and a lone CR between them.
    m_fixture->server->run(
        QStringLiteral("INSERT INTO KORVA.ERRO_MENSAGEM (SEQUENCIA, PADRAO, MENSAGEM) VALUES (5, "
                       "'%TESTE-3%', 'Linha um\r\nLinha dois\rLinha três')"));
}

// Undoes init from the outside in. The handler goes before the dialog it would call, and the
// dialog before the data module and server.
void tst_Erro::cleanup()
{
    // The authorizer belongs to the SQLite connection, so it is removed while that connection is
    // still open. The handle is null on PostgreSQL, where there is nothing to remove. Doing it
    // here also covers a test that stopped at a failed check.
    if (m_fixture->server->sqliteHandle())
        sqlite3_set_authorizer(m_fixture->server->sqliteHandle(), nullptr, nullptr);
    app::LibraryApplication::instance().clearExceptionHandler();
    m_dialog.reset();
    m_fixture.reset();
}

// Normalising puts both back ends' statements in one form, so a single search text serves for
// both. Joining with line feeds keeps the order in which they were sent, which makes positions in
// the result comparable.
QString tst_Erro::traced() const
{
    QStringList statements = m_fixture->server->tracedStatements();
    for (QString &statement : statements)
        statement = TestServer::normalizedStatement(statement);
    return statements.join(QLatin1Char('\n'));
}

void tst_Erro::ordinaryErrorIsTranslated_data()
{
    QTest::addColumn<bool>("databaseError");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("memo");
    QTest::addColumn<QString>("clipboard");

    // The stored text mixes CR LF and a lone CR. Both must become line breaks in the memo, and
    // plain CR LF in the copied text.
    QTest::newRow("translation of three lines")
        << false << QStringLiteral("ORA-20990: TESTE-3 falhou")
        << QStringList{QStringLiteral("Linha um"), QStringLiteral("Linha dois"),
                       QStringLiteral("Linha três")}
        << withCrLf({Heading1, QStringLiteral("Linha um"), QStringLiteral("Linha dois"),
                     QStringLiteral("Linha três"), QString(), Heading2,
                     QStringLiteral("ORA-20990: TESTE-3 falhou")});
    // The test throws this one with the detail "Q_Lote". Neither the memo nor the technical
    // message may show it, unlike the details of the library's other errors.
    QTest::newRow("database error without its context line")
        << true << QStringLiteral("ORA-00001: unique constraint (KORVA_PCP.PK_LOTE) violated")
        << QStringList{QStringLiteral(
                           "Registro duplicado: já existe um registro com esta identificação."),
                       QStringLiteral("Verifique os dados informados.")}
        << withCrLf(
               {Heading1,
                QStringLiteral("Registro duplicado: já existe um registro com esta identificação."),
                QStringLiteral("Verifique os dados informados."), QString(), Heading2,
                QStringLiteral("ORA-00001: unique constraint (KORVA_PCP.PK_LOTE) violated")});
    // The accounting marker is matched by case: "CTB_ONLINE" would take the accounting path, this
    // spelling must not. The memo also shows that the "ORA-20100: " prefix is taken off for the
    // user but kept in the technical part.
    QTest::newRow("marker in lower case is an ordinary error")
        << false << QStringLiteral("ORA-20100: ctb_online - falhou")
        << QStringList{QStringLiteral("ctb_online - falhou")}
        << withCrLf({Heading1, QStringLiteral("ctb_online - falhou"), QString(), Heading2,
                     QStringLiteral("ORA-20100: ctb_online - falhou")});
    // Splitting empty text gives one empty piece, hence a memo of one empty line. In the copied
    // text that line and the separating blank line follow each other.
    QTest::newRow("empty translation still opens the dialog")
        << false << QString() << QStringList{QString()}
        << withCrLf({Heading1, QString(), QString(), Heading2, QString()});
}

// Throws inside the guard, so the path under test runs from the guard through the installed
// handler to the dialog.
void tst_Erro::ordinaryErrorIsTranslated()
{
    QFETCH(bool, databaseError);
    QFETCH(QString, message);
    QFETCH(QStringList, memo);
    QFETCH(QString, clipboard);

    // A stale row shows whether the accounting path ran: it would clear it.
    m_fixture->server->run(QStringLiteral(
        "INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA) VALUES (1)"));
    // A known old text, so that a copy action that does nothing cannot pass by chance.
    QGuiApplication::clipboard()->setText(QStringLiteral("anterior"));

    QStringList shown;
    // Runs from a timer inside the dialog's own event loop while guard is still blocked. The memo
    // is read and the copy made before closing, and the window must be closed here or guard would
    // not return.
    ModalWatcher watcher([&](QWidget *modal) {
        shown = m_dialog->Memo1->toPlainText().split(QLatin1Char('\n'));
        m_dialog->Copiarinformaestcnicas1->trigger();
        modal->close();
    });
    app::guard(nullptr, [&] {
        if (databaseError)
            throw db::DbError::make(message, 1, QStringLiteral("Q_Lote"));
        throw std::runtime_error(message.toStdString());
    });

    QCOMPARE(watcher.seen, QStringList{QStringLiteral("F_Erro")});
    QCOMPARE(shown, memo);
    QCOMPARE(m_dialog->sMensagemTecnica, message);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // The row put in above is still there, so the accounting path did not run.
    QCOMPARE(inconsistencyRows(), 1);
}

void tst_Erro::libraryErrorIsShownWithItsDetail_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("technical");

    // Without a detail the technical message is the message alone. With one, as in the next row,
    // the detail follows after CR LF.
    QTest::newRow("report file not written")
        << Kind::Report << QStringLiteral("Não foi possível gravar o arquivo \"/sem/pasta/x.pdf\".")
        << QString() << QStringLiteral("Não foi possível gravar o arquivo \"/sem/pasta/x.pdf\".");
    QTest::newRow("spreadsheet error with its cause")
        << Kind::Spreadsheet << QStringLiteral("Could not save the workbook 'relatório.xlsx'")
        << QStringLiteral("Permission denied")
        << QStringLiteral("Could not save the workbook 'relatório.xlsx'\r\nPermission denied");
    QTest::newRow("office program not started")
        << Kind::Office << QStringLiteral("Could not start OpenOffice (soffice)") << QString()
        << QStringLiteral("Could not start OpenOffice (soffice)");
    QTest::newRow("form error in the user's language with the field")
        << Kind::Form << QStringLiteral("'12,5x' no es un número válido")
        << QStringLiteral("edtInventario")
        << QStringLiteral("'12,5x' no es un número válido\r\nedtInventario");
}

// The library's own errors reach the dialog through the guard as a server
// error does: the server is given the user message, the dialog shows what it
// makes of it, and the technical message holds the message and the detail.
void tst_Erro::libraryErrorIsShownWithItsDetail()
{
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(QString, technical);

    // Tracing starts after the set-up, so init's own statements cannot satisfy the search at the
    // end.
    m_fixture->server->startTrace();
    QStringList shown;
    ModalWatcher watcher([&](QWidget *modal) {
        shown = m_dialog->Memo1->toPlainText().split(QLatin1Char('\n'));
        m_dialog->Copiarinformaestcnicas1->trigger();
        modal->close();
    });
    // guard returns false when the action threw, and the exception goes no further.
    QVERIFY(!app::guard(nullptr, [&] { throwError(kind, message, detail); }));

    QCOMPARE(watcher.seen, QStringList{QStringLiteral("F_Erro")});
    // The server knows no translation for these texts and gives them back unchanged, so the memo
    // alone cannot prove that it was asked. The trace check below does.
    QCOMPARE(shown, QStringList{message});
    QCOMPARE(m_dialog->sMensagemTecnica, technical);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             withCrLf({Heading1, message, QString(), Heading2, technical}));
    QVERIFY(traced().contains(QLatin1String("KORVA.PKG_ERRO.MENSAGEM_ERRO")));
}

void tst_Erro::errorWithoutTheDialogShowsPlainBox_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("handlerFails");
    QTest::addColumn<QString>("box");

    // The plain box puts the detail in square brackets on a line of its own, and leaves the
    // brackets out when there is no detail.
    QTest::newRow("form error with its detail")
        << Kind::Form << QStringLiteral("'x' não é um valor inteiro válido")
        << QStringLiteral("NumEdit1") << false
        << QStringLiteral("'x' não é um valor inteiro válido\n[NumEdit1]");
    QTest::newRow("report error") << Kind::Report
                                  << QStringLiteral("Não foi possível imprimir o relatório.")
                                  << QString() << false
                                  << QStringLiteral("Não foi possível imprimir o relatório.");
    QTest::newRow("database error with its context line")
        << Kind::Database << QStringLiteral("ORA-00942: table or view does not exist")
        << QStringLiteral("Q_Relatorio") << false
        << QStringLiteral("ORA-00942: table or view does not exist\n[Q_Relatorio]");
    // When the handler throws, its own error comes first, then a blank line, then the error it was
    // given. Each keeps its bracketed detail, so neither cause is lost.
    QTest::newRow("failing handler keeps both errors and their details")
        << Kind::Spreadsheet << QStringLiteral("Sheet index 3 out of range")
        << QStringLiteral("XLS") << true
        << QStringLiteral("tradução falhou\n[F_Erro]\n\nSheet index 3 out of range\n[XLS]");
}

// Without the error dialog as the handler (or when the handler fails), the
// guard's plain box shows the message and the detail of any of the library's
// errors.
void tst_Erro::errorWithoutTheDialogShowsPlainBox()
{
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QFETCH(bool, handlerFails);
    QFETCH(QString, box);

    app::LibraryApplication &application = app::LibraryApplication::instance();
    // init has installed the dialog as handler; either branch takes it out of play, by replacing
    // it or by clearing it.
    if (handlerFails)
        application.setExceptionHandler([](QObject *, const std::exception &) {
            throw app::FormError(QStringLiteral("tradução falhou"), QStringLiteral("F_Erro"));
        });
    else
        application.clearExceptionHandler();
    // Stands in for the plain message box and records it, so nothing waits for a click. It must
    // exist before guard is called.
    ScriptedDialogs dialogs;
    QVERIFY(!app::guard(nullptr, [&] { throwError(kind, message, detail); }));

    QCOMPARE(dialogs.texts(), QStringList{box});
    QCOMPARE(dialogs.shown.first().icon, app::Dialogs::Icon::Critical);
    // The dialog object still exists here, so its empty technical message shows that the error
    // went past it.
    QVERIFY(m_dialog->sMensagemTecnica.isEmpty());
}

void tst_Erro::closingTheDialog_data()
{
    // The number selects the case in closingTheDialog's switch, where anything from 5 up closes
    // the window directly. A new row needs a case of its own.
    QTest::addColumn<int>("way");
    QTest::newRow("OK button") << 0;
    QTest::newRow("Enter in the message box") << 1;
    QTest::newRow("keypad Enter in the message box") << 2;
    QTest::newRow("menu item Fechar") << 3;
    QTest::newRow("Esc in the message box") << 4;
    QTest::newRow("the window closed") << 5;
}

void tst_Erro::closingTheDialog()
{
    QFETCH(int, way);
    bool closedByAction = false;
    ModalWatcher watcher([&](QWidget *modal) {
        // Key events and the focus check need an active window, which a test platform may not
        // provide by itself.
        QApplication::setActiveWindow(modal);
        switch (way) {
        case 0:
            QTest::mouseClick(m_dialog->SpeedButton1, Qt::LeftButton);
            break;
        case 1:
        case 2:
            // The memo must have the focus as soon as the dialog opens, because Enter is meant to
            // work without a click first. Return and keypad Enter are different keys in Qt, so
            // both are tried.
            QCOMPARE(QApplication::focusWidget(), m_dialog->Memo1);
            QTest::keyClick(m_dialog->Memo1, way == 1 ? Qt::Key_Return : Qt::Key_Enter);
            break;
        case 3:
            m_dialog->Fechar1->trigger();
            break;
        case 4:
            QTest::keyClick(m_dialog->Memo1, Qt::Key_Escape);
            break;
        default:
            modal->close();
        }
        // Taken before the fallback below. Otherwise a key that did nothing would look as if it
        // had worked, since the fallback closes the window anyway to let Translate return.
        closedByAction = !modal->isVisible();
        if (modal->isVisible())
            modal->close();
    });
    m_dialog->Translate(nullptr, std::runtime_error("ORA-01017: invalid username/password"));

    QVERIFY(closedByAction);
    // Every way out ends as accepted, Esc and closing the window included, although QDialog itself
    // would treat those two as a rejection.
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_dialog->Memo1->toPlainText(),
             QStringLiteral("Usuário ou senha do banco de dados inválidos."));
}

// Copies after the dialog has closed, by calling the slot directly. Both texts must come from the
// second error, so nothing of the first may be kept or appended.
void tst_Erro::copyHoldsOnlyTheLastError()
{
    ModalWatcher watcher([](QWidget *modal) { modal->close(); });
    m_dialog->Translate(nullptr, std::runtime_error("ORA-20990: TESTE-3 primeiro"));
    m_dialog->Translate(nullptr, std::runtime_error("ORA-20555: segundo"));
    m_dialog->Copiarinformaestcnicas1Click(m_dialog->Copiarinformaestcnicas1);

    QCOMPARE(QGuiApplication::clipboard()->text(),
             withCrLf({Heading1, QStringLiteral("segundo"), QString(), Heading2,
                       QStringLiteral("ORA-20555: segundo")}));
}

void tst_Erro::menuNamesEnterInTheActiveLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("shown");
    // The part after the tab is where a menu shows its shortcut. Only this key name follows the
    // language, while "Fechar" stays as it is; a language without a name of its own, such as 7,
    // gets "Enter".
    QTest::newRow("Portuguese") << 1 << "Fechar\tEnter";
    QTest::newRow("Spanish") << 2 << "Fechar\tIntro";
    QTest::newRow("English") << 3 << "Fechar\tEnter";
    QTest::newRow("unknown language") << 7 << "Fechar\tEnter";
}

void tst_Erro::menuNamesEnterInTheActiveLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, shown);
    // Switched after the dialog was made, as a session does after load.
    m_fixture->module->siLangDispatcher_Main->setActiveLanguage(2);
    m_fixture->module->siLangDispatcher_Main->setActiveLanguage(language);
    // Opened without blocking, so the text can be read while the menu is up. It is hidden again
    // afterwards so that it does not hold on to the input.
    m_dialog->PopupMenu1->popup(QPoint(0, 0));
    QCOMPARE(m_dialog->Fechar1->text(), shown);
    m_dialog->PopupMenu1->hide();
}

// Checks the dialog as built, before any error has reached it, which is why the memo and the
// technical message must be empty.
void tst_Erro::dialogLooksAsDesigned()
{
    QVERIFY(m_dialog->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_dialog->size(), QSize(479, 208));
    QCOMPARE(m_dialog->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(m_dialog->SpeedButton1->text(), QStringLiteral("&OK"));
    QCOMPARE(m_dialog->SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    QCOMPARE(m_dialog->Memo1->geometry(), QRect(159, 71, 305, 90));
    QVERIFY(m_dialog->Memo1->isReadOnly());
    QCOMPARE(m_dialog->Memo1->toPlainText(), QString());
    // The background picture is one pixel taller than the window, 209 against 208, so the two
    // sizes must not be made to agree by scaling.
    QCOMPARE(m_dialog->Image1->pixmap().size(), QSize(479, 209));
    QCOMPARE(m_dialog->Image2->pixmap().size(), QSize(48, 49));
    QCOMPARE(m_dialog->PopupMenu1->actions(),
             (QList<QAction *>{m_dialog->Copiarinformaestcnicas1, m_dialog->Fechar1}));
    QCOMPARE(m_dialog->Copiarinformaestcnicas1->text(),
             QStringLiteral("Copiar informações técnicas"));
    QCOMPARE(m_dialog->Fechar1->text(), QStringLiteral("Fechar\tEnter"));
    QVERIFY(m_dialog->sMensagemTecnica.isEmpty());
}

void tst_Erro::postingErrorShowsAndClearsInconsistencies_data()
{
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QStringList>("chaves");
    // The keys stand in the order the list must show them, not in number order. 5501 comes twice,
    // as two records with the same key are two rows.
    QTest::newRow("five inconsistencies, by date then kind")
        << QStringLiteral("000123")
        << QStringList{QStringLiteral("5502"), QStringLiteral("5503"), QStringLiteral("5504"),
                       QStringLiteral("5501"), QStringLiteral("5501")};
    QTest::newRow("one inconsistency")
        << QStringLiteral("000124") << QStringList{QStringLiteral("5601")};
}

void tst_Erro::postingErrorShowsAndClearsInconsistencies()
{
    QFETCH(QString, documento);
    QFETCH(QStringList, chaves);
    // A marker left in place: the accounting path must show its list without touching the ordinary
    // dialog's text.
    m_dialog->sMensagemTecnica = QStringLiteral("anterior");

    // Turns null by itself once the window is deleted, which lets the test check below that the
    // list is really freed.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> list;
    QStringList listed;
    QString footer;
    // No count can be negative, so -1 left unchanged would mean that the list was never shown.
    int rowsWhileShown = -1;
    ModalWatcher watcher([&](QWidget *modal) {
        list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(modal);
        if (list) {
            QCOMPARE(F_ProcessarContabilizacaoInconsistencia, list.data());
            // Column 2 holds the key. The model is read row by row so that order and repeated keys
            // are both compared.
            const QAbstractItemModel *model = list->cxGrid1DBTableView1->model();
            for (int row = 0; row < model->rowCount(); ++row)
                listed << model->index(row, 2).data().toString();
            footer = list->cxGrid1DBTableView1Footer->text();
            // The server's records must still be there while the user reads the list; they are
            // cleared after it closes.
            rowsWhileShown = inconsistencyRows();
            QTest::mouseClick(list->B_Sair, Qt::LeftButton);
        }
        // Covers a button that did nothing and a window of another kind. Either way the watcher
        // closes what it met, and the checks below report the failure.
        if (modal->isVisible())
            modal->close();
    });
    const bool completed = app::guard(nullptr, [&] { ErrorFixture::run(posting(documento)); });

    QVERIFY(!completed);
    QCOMPARE(watcher.seen, QStringList{QStringLiteral("F_ProcessarContabilizacaoInconsistencia")});
    QCOMPARE(listed, chaves);
    // For document 000123 this reads "Total:5", for 000124 "Total:1".
    QCOMPARE(footer, QStringLiteral("Total:%1").arg(chaves.size()));
    QCOMPARE(rowsWhileShown, int(chaves.size()));
    QCOMPARE(m_dialog->sMensagemTecnica, QStringLiteral("anterior"));
    QVERIFY(m_dialog->Memo1->toPlainText().isEmpty());

    // The list is released and the server's records are gone, the pending
    // ones too: recording again writes nothing.
    QCOMPARE(F_ProcessarContabilizacaoInconsistencia, nullptr);
    // A deletion asked for with deleteLater waits for the event loop, which is not running here,
    // so it is carried out by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(list.isNull());
    QCOMPARE(inconsistencyRows(), 0);
    // Writes whatever the session still holds as pending. Zero rows afterwards show that the
    // pending list was emptied too, not just the table.
    ErrorFixture::run(
        QStringLiteral("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));
    QCOMPARE(inconsistencyRows(), 0);
}

void tst_Erro::postingErrorWithNothingRecordedShowsNothing()
{
    m_fixture->server->startTrace();
    ModalWatcher watcher([](QWidget *modal) { modal->close(); });
    // Carries the accounting marker although no posting took place, so the path runs with nothing
    // to list and must open no window, the ordinary dialog included.
    m_dialog->Translate(nullptr, std::runtime_error("ORA-20100: CTB_ONLINE - nada pendente"));

    QVERIFY(watcher.seen.isEmpty());
    const QString statements = traced();
    // indexOf gives the first place of each text, or -1 if it is absent.
    const qsizetype grava = statements.indexOf(QLatin1String("GRAVA_INCONSISTENCIA"));
    const qsizetype lista = statements.indexOf(QLatin1String("FROM KORVA_FIS.INCONSISTENCIA"));
    const qsizetype zera = statements.indexOf(QLatin1String("ZERA_INCONSISTENCIA"));
    const qsizetype apaga =
        statements.indexOf(QLatin1String("DELETE FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    // Record, read, reset, delete, in that order. As the first position must be 0 or more, the
    // rising chain also proves the others were found. The list's search text would match the
    // delete as well, but a hit ahead of the reset cannot be that delete.
    QVERIFY2(grava >= 0 && grava < lista && lista < zera && zera < apaga, qPrintable(statements));
    QVERIFY(!statements.contains(QLatin1String("MENSAGEM_ERRO")));
    QVERIFY(m_dialog->sMensagemTecnica.isEmpty());
}

void tst_Erro::failureWhileReportingKeepsTheOriginalError_data()
{
    // The number chooses how the test breaks the server, so it has to agree with the branches
    // there.
    QTest::addColumn<int>("failure"); // 0 recording, 1 clearing, 2 connection lost, 3 listing
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("failureText");

    const QString postingError = QStringLiteral(
        "ORA-20100: CTB_ONLINE - Contabilização não efetuada: documento 000124 da empresa 1 com "
        "1 inconsistência(s).");
    // Drops "ORA-20100: ", which is 11 characters long. The user sees the text from "CTB_ONLINE"
    // on, even though the dialog opens because reporting failed.
    const QString postingShown = postingError.mid(11);
    QTest::newRow("recording the inconsistencies fails")
        << 0 << postingError << QStringList{QStringLiteral("F_Erro")} << postingShown
        << QStringLiteral("ORA-20901: gravação recusada");
    // The only case with two windows: the list has been shown and closed before the clearing
    // fails, and the error dialog follows.
    QTest::newRow("clearing them after the list fails")
        << 1 << postingError
        << QStringList{QStringLiteral("F_ProcessarContabilizacaoInconsistencia"),
                       QStringLiteral("F_Erro")}
        << postingShown << QStringLiteral("ORA-20902: limpeza recusada");
    // What the failure's message names: the table the SQLite authorizer
    // refuses, the stored value PostgreSQL's rows cannot be read with.
    QTest::newRow("reading the list fails")
        << 3 << postingError << QStringList{QStringLiteral("F_Erro")} << postingShown
        << (TestServer::backEnd() == TestServer::BackEnd::Sqlite
                ? QStringLiteral("KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO")
                : QStringLiteral("infinity"));
    // With no server to translate it, the message appears whole, prefix included. What the failure
    // says depends on the back end, so no text is named for it and the test asks only that
    // something is said.
    QTest::newRow("translation query fails")
        << 2 << QStringLiteral("ORA-00001: unique constraint violated")
        << QStringList{QStringLiteral("F_Erro")}
        << QStringLiteral("ORA-00001: unique constraint violated") << QString();
}

void tst_Erro::failureWhileReportingKeepsTheOriginalError()
{
    QFETCH(int, failure);
    QFETCH(QString, message);
    QFETCH(QStringList, windows);
    QFETCH(QString, firstLine);
    QFETCH(QString, failureText);

    TestServer &server = *m_fixture->server;
    if (server.serverBackEnd() == TestServer::BackEnd::Sqlite) {
        // A trigger that aborts makes the library's own insert or delete fail with the chosen
        // text. Being temporary it exists only on the connection that made it, so it is created on
        // the one the library has adopted.
        if (failure == 0)
            server.exec(QStringLiteral(
                "CREATE TEMP TRIGGER recusa BEFORE INSERT ON "
                "KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO BEGIN SELECT RAISE(ABORT, 'ORA-20901: "
                "gravação recusada'); END"));
        else if (failure == 1)
            server.exec(QStringLiteral(
                "CREATE TEMP TRIGGER recusa BEFORE DELETE ON "
                "KORVA_FIS__INCONSISTENCIA_CONTABILIZACAO BEGIN SELECT RAISE(ABORT, 'ORA-20902: "
                "limpeza recusada'); END"));
        else if (failure == 3)
            sqlite3_set_authorizer(server.sqliteHandle(), refuseList, nullptr);
    } else if (failure != 2) {
        // Recording or clearing refused by a trigger; reading the list made
        // to fail by a date no wall clock shows, which the rows cannot be
        // read with.
        const QString body =
            failure == 0   ? QStringLiteral("RAISE EXCEPTION 'ORA-20901: gravação recusada'")
            : failure == 1 ? QStringLiteral("RAISE EXCEPTION 'ORA-20902: limpeza recusada'")
                           : QStringLiteral("NEW.data := 'infinity'; RETURN NEW");
        // PostgreSQL needs a function behind the trigger. For cases 0 and 1 it raises the error;
        // for case 3 it changes the row's date and returns the row, so recording succeeds and only
        // the later read fails.
        server.execPostgres(QStringLiteral("CREATE FUNCTION public.recusa() RETURNS trigger "
                                           "LANGUAGE plpgsql AS $$ BEGIN %1; END $$")
                                .arg(body));
        // Clearing is a delete and recording an insert. Case 3 hooks the insert too, because the
        // date has to be spoilt while the row is being stored.
        server.execPostgres(
            QStringLiteral("CREATE TRIGGER recusa BEFORE %1 ON "
                           "korva_fis.inconsistencia_contabilizacao FOR EACH ROW EXECUTE "
                           "FUNCTION public.recusa()")
                .arg(failure == 1 ? QStringLiteral("DELETE") : QStringLiteral("INSERT")));
    }

    QStringList memo;
    ModalWatcher watcher([&](QWidget *modal) {
        // In case 1 the list window is met first and has no memo to read, so the text is taken
        // from the error dialog alone.
        if (modal == m_dialog.get())
            memo = m_dialog->Memo1->toPlainText().split(QLatin1Char('\n'));
        modal->close();
    });
    // With the connection gone a posting could not even start, so the error is handed to Translate
    // directly. The other cases post document 000124 and let the server raise it.
    if (failure == 2) {
        loseTheServer();
        m_dialog->Translate(nullptr, std::runtime_error(message.toStdString()));
    } else {
        app::guard(nullptr, [] { ErrorFixture::run(posting(QStringLiteral("000124"))); });
    }

    QCOMPARE(watcher.seen, windows);
    // Checked before the lines are picked by index, and printed with bars between them if there
    // are too few.
    QVERIFY2(memo.size() >= 3, qPrintable(memo.join(QLatin1Char('|'))));
    QCOMPARE(memo.at(0), firstLine);
    QCOMPARE(memo.at(1), QString());
    QVERIFY2(!memo.at(2).isEmpty() && memo.at(2).contains(failureText), qPrintable(memo.at(2)));
    // The original error as the database layer gave it (on PostgreSQL after
    // its SQLSTATE), a blank line, then what failed.
    QString technical = m_dialog->sMensagemTecnica;
    // Takes off a five-character SQLSTATE such as "P0001: ". A text starting "ORA-20100: " is left
    // alone, because its hyphen does not fit the pattern.
    technical.remove(QRegularExpression(QStringLiteral("^[0-9A-Z]{5}: ")));
    QVERIFY2(technical.startsWith(message + QStringLiteral("\r\n\r\n")), qPrintable(technical));
    QVERIFY(m_dialog->sMensagemTecnica.contains(failureText));
    QVERIFY(F_ProcessarContabilizacaoInconsistencia == nullptr);
    if (failure == 3) {
        // The records were cleared all the same.
        if (server.sqliteHandle())
            sqlite3_set_authorizer(server.sqliteHandle(), nullptr, nullptr);
        QCOMPARE(inconsistencyRows(), 0);
    }
}

void tst_Erro::unreachableServerIsToldWithoutIt_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("memo");

    const QString retry =
        QStringLiteral("Verifique se o servidor está disponível e tente novamente.");
    // Codes 57P01, 08006 and 08003 tell of a connection that existed and broke, so they share this
    // text. 08001 means that none could be made and gets a different first line; the advice in the
    // second line is the same.
    const QStringList lost{QStringLiteral("A conexão com o banco de dados foi perdida."), retry};
    QTest::newRow("session ended by the administrator")
        << 1 << QStringLiteral("57P01: terminating connection due to administrator command")
        << lost;
    QTest::newRow("connection broken")
        << 1 << QStringLiteral("08006: server closed the connection unexpectedly") << lost;
    QTest::newRow("lost during a transaction")
        << 1
        << QStringLiteral("08003: The connection to the server was lost during a transaction; "
                          "its work was undone")
        << lost;
    QTest::newRow("server not running")
        << 1
        << QStringLiteral("08001: connection to server on socket \"/tmp/.s.PGSQL.5432\" "
                          "failed: No such file or directory")
        << QStringList{QStringLiteral("Não foi possível conectar ao banco de dados."), retry};
    // These rows repeat the codes in the other languages. The words follow the dispatcher's active
    // language, not the language of the server's message.
    QTest::newRow("connection lost, in Spanish")
        << 2 << QStringLiteral("57P01: terminating connection due to administrator command")
        << QStringList{QStringLiteral("Se perdió la conexión con la base de datos."),
                       QStringLiteral("Verifique que el servidor esté disponible e inténtelo de "
                                      "nuevo.")};
    QTest::newRow("connection lost, in English")
        << 3 << QStringLiteral("08006: server closed the connection unexpectedly")
        << QStringList{QStringLiteral("The connection to the database was lost."),
                       QStringLiteral("Check that the server is available and try again.")};
    QTest::newRow("server not running, in English")
        << 3
        << QStringLiteral("08001: connection to server on socket \"/tmp/.s.PGSQL.5432\" "
                          "failed: No such file or directory")
        << QStringList{QStringLiteral("Could not connect to the database."),
                       QStringLiteral("Check that the server is available and try again.")};
}

// An error saying the server cannot be reached cannot be translated by the
// server: the dialog says so in the server's words and what to do, and keeps
// why the translation failed for the technical message only.
void tst_Erro::unreachableServerIsToldWithoutIt()
{
    QFETCH(int, language);
    QFETCH(QString, message);
    QFETCH(QStringList, memo);

    m_fixture->module->siLangDispatcher_Main->setActiveLanguage(language);
    // Puts the language back to 1 when the function ends, also when a failed check returns early.
    const auto portuguese =
        qScopeGuard([this] { m_fixture->module->siLangDispatcher_Main->setActiveLanguage(1); });
    // Makes the failure real: without it the live server would still answer the dialog's
    // translation query.
    loseTheServer();

    QStringList shown;
    ModalWatcher watcher([&](QWidget *modal) {
        shown = m_dialog->Memo1->toPlainText().split(QLatin1Char('\n'));
        modal->close();
    });
    app::guard(nullptr, [&] { throw db::DbError::make(message, 0, QStringLiteral("POSTGRES")); });

    QCOMPARE(watcher.seen, QStringList{QStringLiteral("F_Erro")});
    // Compares the whole memo, so an extra line saying why the translation failed would be caught
    // here.
    QCOMPARE(shown, memo);
    QVERIFY2(m_dialog->sMensagemTecnica.startsWith(message + QStringLiteral("\r\n\r\n")),
             qPrintable(m_dialog->sMensagemTecnica));
    // The 4 is the length of the two CR LF pairs checked above. Anything beyond it is the reason
    // the translation failed, whose wording differs between back ends.
    QVERIFY(m_dialog->sMensagemTecnica.size() > message.size() + 4);
}

void tst_Erro::serverErrorsReadTheSameOnEveryServer_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("memo");

    const QString duplicate =
        QStringLiteral("Registro duplicado: já existe um registro com esta identificação.");
    const QString missing = QStringLiteral("Campo obrigatório não informado.");
    // The test has already stored company 901, so this insert meets the existing key. The rows use
    // codes above 900 so that the last check can tell them from the demo data.
    QTest::newRow("duplicate key")
        << QStringLiteral(
               "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (901, 'Outra')")
        << QStringList{duplicate, QStringLiteral("Verifique os dados informados.")};
    QTest::newRow("required column left out")
        << QStringLiteral("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (902)")
        << QStringList{missing};
    // Oracle treats empty text as null, so it must fail like the column left out in the row
    // before, on the other back ends too.
    QTest::newRow("empty text is no value")
        << QStringLiteral(
               "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (903, '')")
        << QStringList{missing};
    // No translation is stored for this one: the memo shows the error's own text without its
    // prefix.
    QTest::newRow("division by zero")
        << QStringLiteral("UPDATE KORVA_FIS.EMPRESA SET CODIGO_EMPRESA = CODIGO_EMPRESA / 0")
        << QStringList{QStringLiteral("divisor is equal to zero")};
    // The password is made of letters and digits only, so the statement is well formed and it is
    // the password that gets refused.
    QTest::newRow("wrong role password")
        << QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ERRADA0123456789ABCDEFGHIJKLM")
        << QStringList{QStringLiteral("Senha inválida para o papel de acesso ao banco de dados."),
                       QStringLiteral("Contate o administrador do sistema.")};
}

// A failing statement of the library reaches the dialog with the same
// Portuguese text, whichever server refused it and in its own words.
void tst_Erro::serverErrorsReadTheSameOnEveryServer()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, memo);
    m_fixture->server->run(QStringLiteral(
        "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (901, 'Uma')"));

    QStringList shown;
    ModalWatcher watcher([&](QWidget *modal) {
        shown = m_dialog->Memo1->toPlainText().split(QLatin1Char('\n'));
        modal->close();
    });
    // Runs the statement on "Data_Base" inside the guard, the way an error in the library itself
    // would arise.
    QVERIFY(!app::guard(nullptr, [&] { ErrorFixture::run(statement); }));

    QCOMPARE(watcher.seen, QStringList{QStringLiteral("F_Erro")});
    // Only the leading lines are compared, since a server may add words of its own below them. The
    // size is checked first so that a short memo is printed in full.
    QVERIFY2(shown.size() >= memo.size(), qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(shown.mid(0, memo.size()), memo);
    // Nothing of the failed statement stays behind.
    QCOMPARE(m_fixture->server->value(QStringLiteral(
                 "SELECT COUNT(*) FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA > 900")),
             QStringLiteral("1"));
}

// Creates the QApplication the widgets need and runs the private slots. The class has its Q_OBJECT
// in this source file, so the generated moc code has to be included after it.
QTEST_MAIN(tst_Erro)
#include "tst_erro.moc"
