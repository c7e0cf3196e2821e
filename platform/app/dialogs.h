#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace app {

// Every message box and OS dialog of the library goes through here, so tests
// can answer them. The real implementation uses QMessageBox, QFileDialog and
// QPrintDialog; a test installs its own with setDialogs().
class Dialogs
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Critical,
        Question
    };
    enum Button
    {
        NoButton = 0,
        Ok = 0x1,
        Cancel = 0x2,
        Yes = 0x4,
        No = 0x8,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    struct SaveFile
    {
        QString title;
        QString fileName;      // initial name or path
        QString defaultSuffix; // without the dot
        QString filter;
    };

    virtual ~Dialogs() = default;

    // Shows a modal box over the window the user works in (`parent`, or the
    // active window when `parent` is not on screen), wide enough for its
    // caption; returns the button chosen (the escape button when the box is
    // closed otherwise). The buttons are labelled in `buttonLanguage` (1-3,
    // as the caption's words are chosen; 0: the library's user-interface
    // language).
    virtual Button messageBox(QWidget *parent, const QString &caption, const QString &text,
                              Icon icon, Buttons buttons, Button defaultButton,
                              int buttonLanguage) = 0;
    Button messageBox(QWidget *parent, const QString &caption, const QString &text, Icon icon,
                      Buttons buttons, Button defaultButton)
    {
        return messageBox(parent, caption, text, icon, buttons, defaultButton, 0);
    }
    // Returns the chosen path, or an empty string when cancelled.
    virtual QString saveFileName(QWidget *parent, const SaveFile &request) = 0;
    // Lets the user set up `printer`; false when cancelled.
    virtual bool printSetup(QWidget *parent, QPrinter &printer) = 0;
};

Dialogs &dialogs();
// Installs `replacement` (not owned) for every later dialog; nullptr restores
// the real one.
void setDialogs(Dialogs *replacement);

// The standard boxes, with one OK button; their captions ("Aviso", "Erro",
// "Informação") and buttons follow the library's user-interface language.
void showWarning(const QString &text, QWidget *parent = nullptr);
void showError(const QString &text, QWidget *parent = nullptr);
void showInformation(const QString &text, QWidget *parent = nullptr);

} // namespace app

Q_DECLARE_OPERATORS_FOR_FLAGS(app::Dialogs::Buttons)
