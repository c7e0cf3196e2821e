// sumario-screenshots: renders the library's windows and a report page to PNG
// files, offscreen, on a fresh small demo database, so the documentation shows
// what users see. Usage: sumario-screenshots --out DIR [--language N] (1
// Portuguese, the default; 2 Spanish; 3 English: the print forms' language)
#include "app/libraryapplication.h"
#include "data/datamodule_library.h"
#include "db/database.h"
#include "db/daynumber.h"
#include "db/dberror.h"
#include "errors/tf_erro.h"
#include "forms/u_preview.h"
#include "forms/u_relatorioexportar.h"
#include "i18n/langdispatcher.h"
#include "regional/regionalsettings.h"
#include "report/page.h"
#include "report/report.h"
#include "reports/sumarioinventariorelatorio.h"
#include "reports/tf_rsumarioinventariofisico.h"
#include "search/tf_pesquisaglobal.h"
#include "search/tf_pesquisaglobal2.h"
#include "search/tf_pesquisaglobal5.h"
#include "search/tf_pesquisaglobal5report.h"
#include "server/connectionsetup.h"
#include "server/demodata.h"
#include "server/server.h"

#include "db/query.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <functional>
#include <sqlite3.h>

namespace {

// Set by main before the first picture is saved.
QString outDir;

// Renders the widget itself through grab, so nothing has to be read from a screen, and prints the
// path of the picture.
void save(QWidget *w, const QString &name)
{
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    w->grab().save(path);
    QTextStream(stdout) << path << '\n';
}

// Grabs the next modal window once it has painted, then closes it.
void grabModal(const QString &name, int settleMs = 400)
{
    // Has to be called before the dialog opens: a modal dialog holds up its caller in an event
    // loop of its own, and this timer then fires inside that loop. The timer has no parent and
    // deletes itself after the picture is taken.
    auto *timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, settleMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        // The delay gives the window time to paint. With the modal as context, the call is dropped
        // if the window is destroyed first. Closing the window lets the blocked caller go on.
        QTimer::singleShot(settleMs, modal, [modal, name, timer] {
            save(modal, name);
            modal->close();
            timer->deleteLater();
        });
    });
    timer->start();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A steady text cursor: a blinking one would be caught on or off as the
    // grab's moment falls, and the pictures would differ from run to run.
    QApplication::setCursorFlashTime(0);
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--out"));
    outDir = at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QStringLiteral("screenshots");
    QDir().mkpath(outDir);
    // As the demo plant's users see it: Brazilian separators, dd/mm/yyyy.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));

    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(dir.filePath(QStringLiteral("demo.db")).toUtf8().constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    server::registerSqliteBackEnd();
    server::setUpConnection(db);
    server::createSchema(db);
    server::generateDemo(db, server::DemoOptions{});

    TDataModule_Library dataModule;
    DataModule_Library = &dataModule;
    dataModule.Database1->setHandle(db);
    const qsizetype languageAt = args.indexOf(QStringLiteral("--language"));
    if (languageAt >= 0 && languageAt + 1 < args.size())
        dataModule.siLangDispatcher_Main->setActiveLanguage(args.at(languageAt + 1).toInt());
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    F_Erro = new TF_Erro;
    app::LibraryApplication::instance().setExceptionHandler(
        [](QObject *sender, const std::exception &e) { F_Erro->Translate(sender, e); });

    // The report form with an inventory and the price-table basis chosen.
    auto *form = new TF_RSumarioInventarioFisico;
    // The pages' date of issue is a fixed moment, so that the committed
    // pictures change only when the windows or the report do.
    for (ValuationBasis basis : {ValuationBasis::ProductCost, ValuationBasis::QuantitiesOnly})
        form->Relatorio->layout(basis)->setPrintedAt(
            db::wallClock(QDate(2026, 12, 15), QTime(9, 30)));
    form->show();
    QApplication::setActiveWindow(form);
    if (!QTest::qWaitForWindowActive(form))
        return 1;
    QTest::keyClicks(form->edtInventario, QStringLiteral("1"));
    QTest::keyClick(form->edtInventario, Qt::Key_Tab);
    auto *item = form->RadioGroup1->findChild<QRadioButton *>(QStringLiteral("RadioGroup1Item2"));
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(5, item->height() / 2));
    QTest::qWait(100);
    save(form, QStringLiteral("report-form"));

    // The inventory lookup, after a search for every inventory.
    auto *searchTimer = new QTimer(&app);
    QObject::connect(searchTimer, &QTimer::timeout, searchTimer, [searchTimer] {
        if (QApplication::activeModalWidget() != F_PesquisaGlobal5)
            return;
        searchTimer->stop();
        auto *word = F_PesquisaGlobal5->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
        QTest::keyClick(word, Qt::Key_Return);
        QTimer::singleShot(300, F_PesquisaGlobal5, [] {
            save(F_PesquisaGlobal5, QStringLiteral("search-dialog"));
            F_PesquisaGlobal5->close();
        });
    });
    searchTimer->start(50);
    form->bPsqInventarioClick(nullptr);

    // The preview of the valued report with boxes.
    form->setItemIndex(0);
    form->cbCaixas->setChecked(true);
    form->Relatorio->abreRelatorio(1, ValuationBasis::ProductCost, 0);
    grabModal(QStringLiteral("preview"), 800);
    {
        TF_Preview preview;
        preview.resize(1280, 800);
        form->ofereceSalvarPlanilha(preview, QString(), [](const QString &) {});
        preview.Execute(form->Relatorio->layout(ValuationBasis::ProductCost));
    }

    // Page 1 of the report as printed.
    report::Report *valued = form->Relatorio->layout(ValuationBasis::ProductCost);
    valued->reset();
    const QSizeF paper = valued->pageSize();
    QImage page(QSize(int(paper.width() / 25.4 * 110), int(paper.height() / 25.4 * 110)),
                QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        valued->paintPage(0, painter, QRectF(QPointF(0, 0), QSizeF(page.size())));
    }
    const QString pagePath = QDir(outDir).filePath(QStringLiteral("report-page.png"));
    page.save(pagePath);
    QTextStream(stdout) << pagePath << '\n';

    // The error dialog with a server-translated message.
    grabModal(QStringLiteral("error-dialog"));
    F_Erro->Translate(nullptr, db::DbError::make(QStringLiteral(
                                   "ORA-02292: integrity constraint (KORVA_PCP.FK_INVENTARIO) "
                                   "violated - child record found")));

    // The accounting inconsistency list after a failed posting.
    grabModal(QStringLiteral("inconsistencies"));
    try {
        db::Query posting(QStringLiteral("Data_Base"));
        posting.setSql({QStringLiteral(
            "BEGIN KORVA_FIS.PKG_CONTABILIZACAO.CONTABILIZA_DOCUMENTO(1, '000123'); END;")});
        posting.execSql();
    } catch (const std::exception &e) {
        F_Erro->Translate(nullptr, e);
    }

    // The other lookup dialogs, each after a search for everything.
    auto searchThenGrab = [](const QString &name) {
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, name] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            timer->stop();
            if (auto *word = modal->findChild<QLineEdit *>(QStringLiteral("Word_Search")))
                QTest::keyClick(word, Qt::Key_Return);
            QTimer::singleShot(300, modal, [modal, name, timer] {
                save(modal, name);
                modal->close();
                timer->deleteLater();
            });
        });
        timer->start(50);
    };
    {
        TF_PesquisaGlobal2 dialog;
        searchThenGrab(QStringLiteral("search-dialog-2"));
        dialog.Open(QStringLiteral("SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" "
                                   "FROM korva_ven.produto ORDER BY DESCRICAO"),
                    1, 2, 1, pgWordSearch);
    }
    {
        TF_PesquisaGlobal dialog;
        dialog.Query->setSql({QStringLiteral("SELECT ID_INVENTARIO \"Inventário\", DATA \"Data\" "
                                             "FROM korva_pcp.inventario ORDER BY ID_INVENTARIO")});
        grabModal(QStringLiteral("search-dialog-older"));
        dialog.Open();
    }
    {
        TF_PesquisaGlobal5Report dialog;
        dialog.parametrosPesquisa.Sql = QStringLiteral(
            "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\", "
            "decode(SEQUENCIAL_PRODUTO, 7, 0, 13, 0, 1) ATIVO FROM korva_ven.produto");
        dialog.parametrosPesquisa.ResultField = 1;
        dialog.parametrosPesquisa.DefaultField = 2;
        dialog.parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
        searchThenGrab(QStringLiteral("search-dialog-multiple"));
        dialog.Open();
    }

    // The export dialog, over the report's data.
    {
        TF_RelatorioExportar exportDialog;
        exportDialog.Q_Registro = form->Q_Relatorio;
        exportDialog.ppRelatorio = form->Relatorio->layout(ValuationBasis::ProductCost);
        exportDialog.show();
        QTest::qWait(200);
        save(&exportDialog, QStringLiteral("export-dialog"));
    }

    delete form;
    delete F_PesquisaGlobal5;
    delete F_Erro;
    dataModule.Database1->setHandle(nullptr);
    sqlite3_close_v2(db);
    return 0;
}
