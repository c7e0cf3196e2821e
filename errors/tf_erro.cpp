#include "errors/tf_erro.h"

#include "app/abort.h"
#include "app/formlook.h"
#include "app/guard.h"
#include "app/libraryapplication.h"
#include "base/error.h"
#include "db/dberror.h"
#include "db/query.h"
#include "errors/tf_processarcontabilizacaoinconsistencia.h"
#include "forms/printformlang.h"
#include "i18n/langdispatcher.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSvgRenderer>
#include <QToolButton>
#include <memory>

static void initErrorsResources()
{
    Q_INIT_RESOURCE(errors);
}

TF_Erro *F_Erro = nullptr;

namespace {

const QLatin1String CrLf("\r\n");

QString gravaInconsistenciaSql()
{
    return QStringLiteral("BEGIN") +
           QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
           QStringLiteral("END;");
}

QString zeraInconsistenciaSql()
{
    return QStringLiteral("BEGIN") +
           QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
           QStringLiteral("  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
           QStringLiteral("END;");
}

void executa(const QString &statement)
{
    db::Query query(QStringLiteral("Data_Base"));
    query.setSql({statement});
    query.execSql();
}

// CR LF, a lone CR and a lone LF all become one line break.
QStringList linhas(const QString &text)
{
    QString unified = text;
    unified.replace(CrLf, QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

// The technical message of an error: the raw text the server is given, and
// for the library's own errors the detail on the next line. A database error's
// context names the library's component, not the server's text, and stays out.
QString mensagemTecnica(const std::exception &e)
{
    const auto *error = dynamic_cast<const base::Error *>(&e);
    if (!error || error->detail().isEmpty() || dynamic_cast<const db::DbError *>(&e))
        return TF_Erro::messageOf(e);
    return error->message() + CrLf + error->detail();
}

// The name of the Enter key in a language of the dispatcher; a language the
// library does not know gets the Portuguese name.
QString nomeTeclaEnter(int language)
{
    return language == PrintFormLang::Spanish ? QStringLiteral("Intro") : QStringLiteral("Enter");
}

// The server translates messages, so it cannot translate the ones saying it
// cannot be reached. Those are told here, in the words the server uses for
// them in the library's language, with what the user can do; null for any
// other message.
QString mensagemSemServidor(const QString &message)
{
    static const QRegularExpression lost(
        QStringLiteral("^\\s*(08000|08003|08006|57P01|57P02|57P03|ORA-03113|ORA-03114):"));
    static const QRegularExpression unreachable(QStringLiteral("^\\s*(08001|08004):"));
    using i18n::LangDispatcher;
    const QString retry = LangDispatcher::pick(
        QStringLiteral("Verifique se o servidor está disponível e tente novamente."),
        QStringLiteral("Verifique que el servidor esté disponible e inténtelo de nuevo."),
        QStringLiteral("Check that the server is available and try again."));
    if (lost.match(message).hasMatch())
        return LangDispatcher::pick(QStringLiteral("A conexão com o banco de dados foi perdida.\n"),
                                    QStringLiteral("Se perdió la conexión con la base de datos.\n"),
                                    QStringLiteral("The connection to the database was lost.\n")) +
               retry;
    if (unreachable.match(message).hasMatch())
        return LangDispatcher::pick(
                   QStringLiteral("Não foi possível conectar ao banco de dados.\n"),
                   QStringLiteral("No se pudo conectar a la base de datos.\n"),
                   QStringLiteral("Could not connect to the database.\n")) +
               retry;
    return {};
}

QPixmap figura(const QString &resource, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

} // namespace

TF_Erro::TF_Erro(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), Image1(new QLabel(this)),
      SpeedButton1(new QToolButton(this)), Image2(new QLabel(this)),
      Memo1(new QPlainTextEdit(this)), PopupMenu1(new QMenu(this)),
      Copiarinformaestcnicas1(new QAction(QStringLiteral("Copiar informações técnicas"), this)),
      Fechar1(new QAction(QStringLiteral("Fechar"), this))
{
    initErrorsResources();
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    app::setWhiteBackground(this);
    setFont(app::windowFont());

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(figura(QStringLiteral(":/errors/images/fundo_erro.svg"), QSize(479, 209)));

    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setFont(app::boldWindowFont());
    app::setTextColor(SpeedButton1, QPalette::ButtonText, app::navy());

    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(figura(QStringLiteral(":/errors/images/icone_erro.svg"), QSize(48, 49)));

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPalette);
    app::setTextColor(Memo1, QPalette::Text, app::navy());
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Enter closes the dialog while the message box has the focus, as the
    // menu's shortcut; Return and the keypad's Enter both count. The menu
    // names the key itself (see nomeiaAtalhos()).
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetShortcut);
    nomeiaAtalhos();
    PopupMenu1->addAction(Copiarinformaestcnicas1);
    PopupMenu1->addAction(Fechar1);
    Memo1->addAction(Fechar1);

    setFocusProxy(Memo1);
    Memo1->setFocus();

    connect(SpeedButton1, &QToolButton::clicked, this,
            app::guarded(this, &TF_Erro::SpeedButton1Click, SpeedButton1));
    connect(Fechar1, &QAction::triggered, this,
            app::guarded(this, &TF_Erro::SpeedButton1Click, Fechar1));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            app::guarded(this, &TF_Erro::Copiarinformaestcnicas1Click, Copiarinformaestcnicas1));
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TF_Erro::nomeiaAtalhos);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(pos)); });
}

TF_Erro::~TF_Erro()
{
    if (F_Erro == this)
        F_Erro = nullptr;
}

QString TF_Erro::messageOf(const std::exception &e)
{
    return base::Error::messageOf(e);
}

void TF_Erro::nomeiaAtalhos()
{
    const i18n::LangDispatcher *dispatcher = PrintFormLang::findMainDispatcher();
    const int language = dispatcher ? dispatcher->activeLanguage() : int(PrintFormLang::Portuguese);
    Fechar1->setText(QStringLiteral("Fechar\t") + nomeTeclaEnter(language));
}

void TF_Erro::reject()
{
    done(QDialog::Accepted);
}

void TF_Erro::showEvent(QShowEvent *event)
{
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TF_Erro::Translate(QObject *sender, const std::exception &e)
{
    Q_UNUSED(sender);
    const QString message = messageOf(e);
    if (message.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive)) {
        const QStringList failures = processaInconsistencias();
        if (!failures.isEmpty())
            exibe(message, mensagemTecnica(e), failures);
        return;
    }
    exibe(message, mensagemTecnica(e), {});
}

// The accounting path: the server records why the posting failed, the list
// shows the records, and the server clears them again. Releasing the list and
// clearing run whatever happened before them. Failures of these steps are
// collected rather than thrown, so that the posting error that brought us here
// is still reported (see exibe()); an empty result means all went well.
QStringList TF_Erro::processaInconsistencias()
{
    QStringList failures;
    const auto collect = [&failures](const std::exception &failure) {
        failures.append(messageOf(failure));
    };

    try {
        executa(gravaInconsistenciaSql());
    } catch (const app::Abort &) {
        throw;
    } catch (const std::exception &failure) {
        collect(failure);
        return failures;
    }

    app::LibraryApplication &application = app::LibraryApplication::instance();
    TF_ProcessarContabilizacaoInconsistencia *form = nullptr;
    try {
        form = new TF_ProcessarContabilizacaoInconsistencia();
        application.own(form);
        F_ProcessarContabilizacaoInconsistencia = form;
        form->Q_Inconsistencia->close();
        form->Q_Inconsistencia->open();
        if (form->Q_Inconsistencia->recordCount() > 0)
            form->exec();
    } catch (const app::Abort &) {
    } catch (const std::exception &failure) {
        collect(failure);
    }

    if (form) {
        application.release(form);
        if (F_ProcessarContabilizacaoInconsistencia == form)
            F_ProcessarContabilizacaoInconsistencia = nullptr;
    }
    try {
        executa(zeraInconsistenciaSql());
    } catch (const std::exception &failure) {
        collect(failure);
    }
    return failures;
}

// Shows an error in the dialog. When reporting fails itself (the translation
// query, or a step of the accounting path listed in `failures`), the error that
// started it all is never lost: the dialog shows its translation, or its raw
// text when the translation cannot be had, followed by an empty line and the
// raw text of each failure; the technical message holds `technical`, the
// raw text (and detail) of the first error, followed the same way by the
// failures.
void TF_Erro::exibe(const QString &message, QString technical, QStringList failures)
{
    QString shown;
    try {
        db::Query query(QStringLiteral("Data_Base"));
        query.setSql(
            {QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual")});
        query.paramByName(QStringLiteral("1")).setAsString(message);
        query.open();
        shown = query.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (const app::Abort &) {
        throw;
    } catch (const std::exception &failure) {
        shown = mensagemSemServidor(message);
        if (shown.isNull()) {
            failures.append(messageOf(failure));
            shown = message;
        } else {
            // Why the server could not be asked adds nothing for the user;
            // it stays with the technical message.
            technical += CrLf + CrLf + messageOf(failure);
        }
    }

    QStringList memoLines = linhas(shown);
    for (const QString &failure : std::as_const(failures)) {
        memoLines << QString() << linhas(failure);
        technical += CrLf + CrLf + failure;
    }
    sMensagemTecnica = technical;
    Memo1->setPlainText(memoLines.join(QLatin1Char('\n')));
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->setFocus();
    exec();
}

void TF_Erro::SpeedButton1Click(QObject *sender)
{
    Q_UNUSED(sender);
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *sender)
{
    Q_UNUSED(sender);
    const QStringList lista{
        QStringLiteral("****** Mensagem Exibida ******"),
        linhas(Memo1->toPlainText()).join(CrLf),
        QString(),
        QStringLiteral("****** Mensagem Técnica ******"),
        sMensagemTecnica,
    };
    QString text;
    for (const QString &line : lista)
        text += line + CrLf;
    QGuiApplication::clipboard()->setText(text);
}
