/*
 * Shows the library's message boxes, save dialogs and print dialogs through one replaceable
 * object. Callers reach it with dialogs(), which returns the installed replacement or, when there
 * is none, the implementation built on Qt's widgets. That implementation first looks for a visible
 * window to open over, runs the dialog modally and turns Qt's answer into the caller's terms. The
 * three show functions at the end take the same path, so a replacement receives their boxes too.
 */
#include "app/dialogs.h"

#include "filedialogmodel_p.h"
#include "i18n/dialogtexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpacerItem>
#include <QStyle>

namespace app {

namespace {

// The window a dialog opens over: the one asking when it is on screen, else
// the nearest window on screen it belongs to (a form working unseen for a
// dialog is that dialog's child), else the window the user works in.
QWidget *shownParent(QWidget *parent)
{
    // Climbs from window to owning window, not from widget to widget: each step takes the parent
    // of the whole window. A visible window ends the climb at once.
    for (QWidget *w = parent; w; w = w->window()->parentWidget()) {
        if (w->window()->isVisible())
            return w;
    }
    // A modal widget comes before the active window, as it blocks input to the other windows of
    // the application.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // Nothing is on screen, so the caller's own parent is used even if it is hidden or null.
    return parent;
}

// Room for a caption in a window's title bar: its text in a bold title font
// beside the window's icon and its buttons.
int captionRoom(const QWidget &window, const QString &caption)
{
    QFont title = window.font();
    title.setBold(true);
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    // The allowance beside the text is four title bar heights, each taken as at least 24 pixels: a
    // style that reports 20 gives 96, one that reports 30 gives 120.
    return QFontMetrics(title).horizontalAdvance(caption) + 4 * qMax(bar, 24);
}

class WidgetDialogs : public Dialogs
{
public:
    Button messageBox(QWidget *parent, const QString &caption, const QString &text, Icon icon,
                      Buttons buttons, Button defaultButton, int buttonLanguage) override
    {
        QMessageBox box(shownParent(parent));
        box.setWindowTitle(caption);
        box.setText(text);
        switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        }
        // Pairs the two sets of button values, which differ in number. The same table serves to
        // build the buttons, to choose the default and to translate the answer, so a new button
        // needs a row here and a label below.
        const std::pair<Button, QMessageBox::StandardButton> map[] = {{Ok, QMessageBox::Ok},
                                                                      {Cancel, QMessageBox::Cancel},
                                                                      {Yes, QMessageBox::Yes},
                                                                      {No, QMessageBox::No}};
        QMessageBox::StandardButtons standard;
        for (const auto &[ours, theirs] : map) {
            if (buttons.testFlag(ours))
                standard |= theirs;
        }
        // The buttons have to exist before the next two steps: the default is chosen among them,
        // and button() returns null for one the box does not have.
        box.setStandardButtons(standard);
        for (const auto &[ours, theirs] : map) {
            // NoButton matches no row, which leaves the choice of default to QMessageBox.
            if (ours == defaultButton)
                box.setDefaultButton(theirs);
        }
        // The buttons speak the library's language, not Qt's.
        const std::pair<QMessageBox::StandardButton, i18n::DialogTexts::Text> labels[] = {
            {QMessageBox::Ok, i18n::DialogTexts::Ok},
            {QMessageBox::Cancel, i18n::DialogTexts::Cancel},
            {QMessageBox::Yes, i18n::DialogTexts::Yes},
            {QMessageBox::No, i18n::DialogTexts::No}};
        for (const auto &[button, label] : labels) {
            if (QAbstractButton *shown = box.button(button))
                shown->setText(buttonLanguage == 0
                                   ? i18n::DialogTexts::text(label)
                                   : i18n::DialogTexts::text(label, buttonLanguage));
        }
        // The box takes the width of its text; a short text would cut the
        // caption in the title bar.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addItem(new QSpacerItem(captionRoom(box, caption), 0, QSizePolicy::Minimum,
                                          QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        // For a box with standard buttons, exec() returns the StandardButton value, so it can be
        // compared with the table directly.
        const int answer = box.exec();
        for (const auto &[ours, theirs] : map) {
            if (answer == theirs)
                return ours;
        }
        // Reached when the answer is none of the four. The most cautious button on offer is
        // returned: with Yes and No it is No, with Ok alone it is Ok.
        return buttons.testFlag(Cancel) ? Cancel : (buttons.testFlag(No) ? No : Ok);
    }

    QString saveFileName(QWidget *parent, const SaveFile &request) override
    {
        QFileDialog dialog(shownParent(parent), request.title, request.fileName, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        FileDialogModel::attach(dialog);
        // Added by the dialog only to a name typed without a suffix: with "csv", "report" becomes
        // "report.csv".
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        // The dialog is in its default single-choice mode, so the first file is the one chosen.
        return dialog.selectedFiles().first();
    }

    bool printSetup(QWidget *parent, QPrinter &printer) override
    {
        // The dialog works on the caller's printer object and puts the accepted choices there;
        // starting the print job is left to the caller.
        QPrintDialog dialog(&printer, shownParent(parent));
        return dialog.exec() == QDialog::Accepted;
    }
};

// Returns a reference to the pointer itself, so setDialogs() can assign through it. Holding it in
// a function means it is initialised by the first call, whatever the order of static
// initialisation.
Dialogs *&current()
{
    static Dialogs *instance = nullptr;
    return instance;
}

} // namespace

Dialogs &dialogs()
{
    static WidgetDialogs real;
    return current() ? *current() : real;
}

// The pointer is kept as given, so the replacement must outlive its use; pass nullptr before
// destroying it.
void setDialogs(Dialogs *replacement)
{
    current() = replacement;
}

void showWarning(const QString &text, QWidget *parent)
{
    // Uses the overload without a language, which passes 0, so the button follows the same
    // language as the caption.
    dialogs().messageBox(parent, i18n::DialogTexts::text(i18n::DialogTexts::Warning), text,
                         Dialogs::Icon::Warning, Dialogs::Ok, Dialogs::Ok);
}

void showError(const QString &text, QWidget *parent)
{
    dialogs().messageBox(parent, i18n::DialogTexts::text(i18n::DialogTexts::Error), text,
                         Dialogs::Icon::Critical, Dialogs::Ok, Dialogs::Ok);
}

void showInformation(const QString &text, QWidget *parent)
{
    dialogs().messageBox(parent, i18n::DialogTexts::text(i18n::DialogTexts::Information), text,
                         Dialogs::Icon::Information, Dialogs::Ok, Dialogs::Ok);
}

} // namespace app
