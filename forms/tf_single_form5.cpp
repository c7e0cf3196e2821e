/*
 * Builds a resizable dialog that can be left by a toolbar button, a context menu item or Esc. The
 * last two share one path: the action Sair1 runs Sair1Click, which clicks B_Sair, so whatever
 * handler that button has decides what leaving means. Enter takes another route: a KeyPreview
 * filter turns it into character 13 and passes it through FormKeyPress.
 */
#include "forms/tf_single_form5.h"

#include "app/guard.h"
#include "enterkeyrule_p.h"
#include "forms/exitvalidator.h"
#include "forms/speedbutton.h"
#include "forms/toolbarpanel.h"
#include "formstyle_p.h"
#include "keypreview_p.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

// Delegates to the protected constructor first, so FormCreate runs once and on a fully built form.
// Derived forms use the other constructor and make that call themselves.
TF_Single_Form5::TF_Single_Form5(QWidget *owner) : TF_Single_Form5(owner, DerivedFormCreate())
{
    FormCreate(this);
}

TF_Single_Form5::TF_Single_Form5(QWidget *owner, DerivedFormCreate)
    : TF_Global_Form5(owner), B_Sair(new SpeedButton), PopupMenu3(new QMenu(this)),
      Sair1(new QAction(this)), m_exitValidator(new ExitValidator(this))
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Lifts any size limits set earlier in the construction, so that the user can resize the form.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    setFontColor(Qt::black);

    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Fechar a tela"));
    B_Sair->setIcon(forms::glyph(QStringLiteral("sair")));
    B_Sair->setOnClick(this, &TF_Single_Form5::B_SairClick);
    Panel_ToolBar->addToToolBar(B_Sair);

    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setText(QStringLiteral("&Sair"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    // The form has to hold the action too: PopupMenu3 hangs on no menu bar, so Esc would not fire
    // from the menu alone.
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this,
            app::guarded(this, &TF_Single_Form5::Sair1Click, Sair1));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu3->popup(mapToGlobal(at)); });

    new KeyPreview(this, [this](QKeyEvent *event) {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            return false;
        // Return and keypad Enter both become 13. FormKeyPress takes the character by reference,
        // and a character zeroed there makes the filter answer true.
        QChar key(13);
        app::guard(this, [&] { FormKeyPress(this, key); });
        return key.isNull();
    });
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::FormCreate(QObject *sender)
{
    Q_UNUSED(sender);
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormKeyPress(QObject *sender, QChar &Key)
{
    Q_UNUSED(sender);
    forms::applyEnterKeyRule(this, Key);
}

void TF_Single_Form5::B_SairClick(QObject *sender)
{
    Q_UNUSED(sender);
    close();
}

void TF_Single_Form5::Sair1Click(QObject *sender)
{
    Q_UNUSED(sender);
    B_Sair->click();
}

void TF_Single_Form5::keyPressEvent(QKeyEvent *event)
{
    // Esc belongs to Sair1; the dialog's own Esc handling would close the
    // form past the handler bound to B_Sair.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Sair1->trigger();
        return;
    }
    TF_Global_Form5::keyPressEvent(event);
}
