/*
 * Shows message boxes, the save dialog and the print dialog through one replaceable object.
 * Callers reach it through dialogs(), which picks the installed replacement or, failing that, the
 * Qt implementation kept here. The three show functions take the same path, so a replacement
 * receives their boxes too. The choice is a single process-wide pointer, read afresh at each call
 * and held without a lock.
 */
#include "app/dialogs.h"

#include "i18n/dialogtexts.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace app {

namespace {

// Keeps no state: each call builds its dialog on the stack and blocks in exec() until the user is
// done.
class WidgetDialogs : public Dialogs
{
public:
    Button messageBox(QWidget *parent, const QString &caption, const QString &text, Icon icon,
                      Buttons buttons, Button defaultButton) override
    {
        QMessageBox box(parent);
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
        // Used in both directions, to build the box and to translate the answer back. The values
        // cannot simply be cast: Ok is 0x1 here but 0x400 in QMessageBox.
        const std::pair<Button, QMessageBox::StandardButton> map[] = {{Ok, QMessageBox::Ok},
                                                                      {Cancel, QMessageBox::Cancel},
                                                                      {Yes, QMessageBox::Yes},
                                                                      {No, QMessageBox::No}};
        QMessageBox::StandardButtons standard;
        for (const auto &[ours, theirs] : map) {
            if (buttons.testFlag(ours))
                standard |= theirs;
        }
        box.setStandardButtons(standard);
        // NoButton matches no entry, which leaves the choice of a default to Qt.
        for (const auto &[ours, theirs] : map) {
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
            // button() returns null for a button the box does not have, so only those created by
            // setStandardButtons() above are relabelled.
            if (QAbstractButton *shown = box.button(button))
                shown->setText(i18n::DialogTexts::text(label));
        }
        const int answer = box.exec();
        for (const auto &[ours, theirs] : map) {
            if (answer == theirs)
                return ours;
        }
        // Reached only when exec() returned none of the mapped buttons. It prefers the answer that
        // declines: Yes with No gives No, Ok alone gives Ok.
        return buttons.testFlag(Cancel) ? Cancel : (buttons.testFlag(No) ? No : Ok);
    }

    QString saveFileName(QWidget *parent, const SaveFile &request) override
    {
        QFileDialog dialog(parent, request.title, request.fileName, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt adds the suffix only to a name typed without one.
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }

    bool printSetup(QWidget *parent, QPrinter &printer) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

// Returns a reference to the pointer itself, so setDialogs() can assign through it. As a
// function-local static it is ready even if called during static initialisation.
Dialogs *&current()
{
    static Dialogs *instance = nullptr;
    return instance;
}

} // namespace

Dialogs &dialogs()
{
    // Built once, at the first call, and kept while a replacement is installed, so passing nullptr
    // to setDialogs() brings the same object back.
    static WidgetDialogs real;
    return current() ? *current() : real;
}

void setDialogs(Dialogs *replacement)
{
    // The object must outlive its installation, since dialogs() dereferences this pointer on later
    // calls; reset it before destroying the replacement.
    current() = replacement;
}

void showWarning(const QString &text, QWidget *parent)
{
    // The answer is dropped because the box offers only one button.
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
