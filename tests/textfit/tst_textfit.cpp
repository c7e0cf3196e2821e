/*
 * Shows ten windows of the program in each of three languages and measures their visible controls
 * against the room the font and style ask for. initTestCase puts a demo database behind the global
 * DataModule_Library, whose language dispatcher the tests switch. Each data row then makes one
 * window in one language; misfits walks its controls, takes their text from textOf and their size
 * from needed, and returns the complaints that fail the row. captionColours works apart from this,
 * looking for navy pixels in grabbed images of single controls.
 */
#include "app/formlook.h"
#include "data/datamodule_library.h"
#include "db/database.h"
#include "errors/tf_erro.h"
#include "errors/tf_processarcontabilizacaoinconsistencia.h"
#include "forms/speedbutton.h"
#include "forms/tf_print_form5.h"
#include "forms/u_preview.h"
#include "forms/u_relatorioexportar.h"
#include "i18n/langdispatcher.h"
#include "reports/tf_rsumarioinventariofisico.h"
#include "search/tf_pesquisaglobal.h"
#include "search/tf_pesquisaglobal2.h"
#include "search/tf_pesquisaglobal5.h"
#include "search/tf_pesquisaglobal5report.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testserver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

// Every caption of every window fits its control, in each of the three
// languages: no text is cut and no toolbar glyph is squeezed.
class tst_TextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyCaptionFits_data();
    void everyCaptionFits();
    void captionColours();

private:
    // The order matters: members are destroyed last to first, and the module's database works on a
    // connection that m_server owns, so the server has to outlive the module.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TDataModule_Library> m_module;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

namespace {

using Factory = std::function<QWidget *()>;

// misfits passes over hidden controls, so the price table's edit, button and description are shown
// explicitly to be measured too. The caller owns the form.
QWidget *reportFormWithPriceTable()
{
    auto *form = new TF_RSumarioInventarioFisico;
    form->Ed_TabelaPreco->show();
    form->Btn_TabelaPreco->show();
    form->L_DescricaoTabela->show();
    form->L_DescricaoTabela->setText(QStringLiteral("<Nenhuma>"));
    return form;
}

// The size a control needs for its text (and glyph): the font's advance of
// the text plus the style's margins, one line of the font high. A toolbar
// button needs its glyph at the designed size above its caption, with a pixel
// to spare on every side.
QSize needed(QWidget *w)
{
    const QFontMetrics metrics = w->fontMetrics();
    const int line = metrics.height();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        // Margin and frame count on both sides, the indent once. A negative indent means Qt works
        // it out itself, and is taken as 0: margin 2, frame 1 and indent -1 give 2 * (2 + 1) + 0 =
        // 6.
        const int margins =
            2 * (label->margin() + label->frameWidth()) + std::max(0, label->indent());
        return QSize(metrics.horizontalAdvance(label->text()) + margins, line);
    }
    // The qualified call asks Qt's own class for the hint, past an override in a subclass, which
    // could report less than the style needs. Only the width is taken from it; for the height one
    // line of text is enough.
    if (auto *radio = qobject_cast<QRadioButton *>(w))
        return QSize(radio->QRadioButton::sizeHint().width(), line);
    if (auto *check = qobject_cast<QCheckBox *>(w))
        return QSize(check->QCheckBox::sizeHint().width(), line);
    if (auto *push = qobject_cast<QPushButton *>(w))
        return QSize(push->QPushButton::sizeHint().width(), line);
    if (auto *speed = qobject_cast<SpeedButton *>(w);
        speed && speed->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        // With TextShowMnemonic the ampersand of a shortcut takes no width: "&Localizar" is
        // measured as "Localizar".
        const QSize caption = metrics.size(Qt::TextShowMnemonic, speed->text());
        // The 2 is one pixel on either side. If the glyph were 24 px, a caption of 50 by 14 would
        // need 52 by 40.
        return QSize(std::max(app::GlyphSize, caption.width()) + 2,
                     app::GlyphSize + caption.height() + 2);
    }
    if (auto *tool = qobject_cast<QToolButton *>(w))
        return tool->QToolButton::sizeHint();
    // An invalid size, which misfits takes as "no opinion" on this kind of control.
    return {};
}

// Empty for a control that is neither label nor button, such as an edit or a panel, which misfits
// then leaves alone.
QString textOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    return {};
}

QStringList misfits(QWidget *window)
{
    QStringList found;
    // The "has" figures are the control's own size. For one cut by its parent's edge they can be
    // larger than the need: a 100 px control at x 250 in a 320 px parent has room for only 70.
    const auto describe = [](QWidget *w, const QString &text, const QSize &need) {
        return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
            .arg(w->objectName(), text)
            .arg(need.width())
            .arg(need.height())
            .arg(w->width())
            .arg(w->height());
    };
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // isVisibleTo asks whether the control shows along with the window, so hidden ones do not
        // count. A child that is a window of its own is not bounded by its parent.
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        // A control reaching past its parent's edge is cut there.
        const int room = std::min(w->width(), w->parentWidget()->width() - w->x());
        // Each item is measured, not just the current one, since the user may choose the longest.
        // The style adds the frame and arrow to the text's width; initFrom does not know whether
        // the combo is editable, so that is set by hand.
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            for (int i = 0; i < combo->count(); ++i) {
                const QString item = combo->itemText(i);
                const QSize need = combo->style()->sizeFromContents(
                    QStyle::CT_ComboBox, &option,
                    QSize(combo->fontMetrics().horizontalAdvance(item),
                          combo->fontMetrics().height()),
                    combo);
                if (need.width() > room)
                    found << describe(w, item, need);
            }
            continue;
        }
        // A glyph made smaller to leave room for the caption would pass the size check below,
        // which reckons with the full GlyphSize. There is no continue here: the caption is still
        // to be measured.
        if (auto *speed = qobject_cast<SpeedButton *>(w)) {
            if (speed->iconSize() != QSize(app::GlyphSize, app::GlyphSize))
                found << QStringLiteral("%1: glyph at %2 px")
                             .arg(w->objectName())
                             .arg(speed->iconSize().width());
        }
        const QString text = textOf(w);
        // Without a text only a tool button has something to fit, its icon.
        if (text.isEmpty()) {
            if (auto *button = qobject_cast<QToolButton *>(w)) {
                if (button->iconSize().width() > room || button->iconSize().height() > w->height())
                    found << describe(w, QString(), button->iconSize());
            }
            continue;
        }
        // A wrapped label spreads over several lines, so the width of its text on one line says
        // nothing about it.
        if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap())
            continue;
        const QSize need = needed(w);
        if (need.isValid() && (need.width() > room || need.height() > w->height()))
            found << describe(w, text, need);
    }
    return found;
}

} // namespace

// The driver is named before the handle is given, because the handle is an untyped pointer whose
// meaning depends on the back end of the test run.
void tst_TextFit::initTestCase()
{
    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    m_server = std::make_unique<TestServer>(TestServer::SmallDemo);
    m_module = std::make_unique<TDataModule_Library>();
    DataModule_Library = m_module.get();
    m_module->Database1->setDriverName(TestServer::driverName());
    m_module->Database1->setHandle(m_server->hostHandle());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

// Taken down in reverse: the global pointer is cleared before its module goes, and the server,
// which owns the connection the module uses, goes last.
void tst_TextFit::cleanupTestCase()
{
    m_dialogs.reset();
    DataModule_Library = nullptr;
    m_module.reset();
    m_server.reset();
}

// Ten windows by three languages make 30 rows, named like "preview in Spanish". The rows hold
// factories, not windows, because this runs before any row's language is set.
void tst_TextFit::everyCaptionFits_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<int>("language");
    const std::pair<const char *, Factory> windows[] = {
        {"report form", reportFormWithPriceTable},
        {"print form", [] { return new TF_Print_Form5; }},
        {"preview", [] { return new TF_Preview; }},
        {"export dialog", [] { return new TF_RelatorioExportar; }},
        {"error dialog", [] { return new TF_Erro; }},
        {"lookup dialog", [] { return new TF_PesquisaGlobal5; }},
        {"older lookup dialog", [] { return new TF_PesquisaGlobal; }},
        {"second older lookup dialog", [] { return new TF_PesquisaGlobal2; }},
        {"multi-selection lookup dialog", [] { return new TF_PesquisaGlobal5Report; }},
        {"inconsistency list", [] { return new TF_ProcessarContabilizacaoInconsistencia; }},
    };
    const std::pair<const char *, int> languages[] = {
        {"Portuguese", 1}, {"Spanish", 2}, {"English", 3}};
    for (const auto &[window, make] : windows) {
        for (const auto &[language, number] : languages)
            QTest::addRow("%s in %s", window, language) << make << number;
    }
}

void tst_TextFit::everyCaptionFits()
{
    QFETCH(Factory, make);
    QFETCH(int, language);
    // Set before the window is made, so that the window comes up in this language.
    m_module->siLangDispatcher_Main->setActiveLanguage(language);
    const std::unique_ptr<QWidget> window(make());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QStringList found = misfits(window.get());
    // Back to Portuguese before the check, since a failing QVERIFY2 leaves the function at once
    // and the next test would inherit the language.
    m_module->siLangDispatcher_Main->setActiveLanguage(1);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
}

// Navy captions draw navy; a disabled toolbar button greys its caption out.
void tst_TextFit::captionColours()
{
    // One bluish pixel is enough. Pure navy (0, 0, 128) passes, and so does its half blend with
    // white at a letter's edge, (128, 128, 192), as 192 > 188. A grey has equal parts and never
    // passes.
    const auto hasNavy = [](QWidget *w) {
        const QImage image = w->grab().toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 90 && c.blue() > c.red() + 60 && c.blue() > c.green() + 60)
                    return true;
            }
        }
        return false;
    };
    TF_Preview preview;
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(hasNavy(preview.Label2));
    QVERIFY(hasNavy(preview.Label3));

    TF_RelatorioExportar exportar;
    exportar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&exportar));
    QVERIFY(hasNavy(exportar.B_Localiza));
    exportar.B_Localiza->setEnabled(false);
    QVERIFY(!hasNavy(exportar.B_Localiza));

    // The lookup dialogs' toolbar buttons follow the same rule: "&Localizar"
    // waits greyed out until there is a word to look for.
    TF_PesquisaGlobal5 pesquisa;
    pesquisa.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pesquisa));
    auto *localiza = pesquisa.findChild<QToolButton *>(QStringLiteral("B_Localiza"));
    QVERIFY(localiza && !localiza->isEnabled());
    QVERIFY(!hasNavy(localiza));
    // Enabled by hand, without typing a word, so that only the drawing is tested here.
    localiza->setEnabled(true);
    QVERIFY(hasNavy(localiza));
}

// QTEST_MAIN makes the QApplication that widgets need. The moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_TextFit)
#include "tst_textfit.moc"
