#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The application-wide error dialog. Translate() is the library's exception
// handler: accounting posting errors (marker "CTB_ONLINE") show the server's
// inconsistency list, every other error is translated by the server and shown
// here, with the raw text (and the detail of the library's own errors) kept
// for the clipboard.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *owner = nullptr);
    ~TF_Erro() override;

    QLabel *Image1;
    QToolButton *SpeedButton1;
    QLabel *Image2;
    QPlainTextEdit *Memo1;
    QMenu *PopupMenu1;
    QAction *Copiarinformaestcnicas1;
    QAction *Fechar1;

    // The raw message of the last error the dialog showed.
    QString sMensagemTecnica;

    void Translate(QObject *sender, const std::exception &e);
    void SpeedButton1Click(QObject *sender);
    void Copiarinformaestcnicas1Click(QObject *sender);

    // The message of an exception: the server's text of a database error
    // (without the layer's context), the user message of any other of the
    // library's errors, what() of anything else.
    static QString messageOf(const std::exception &e);

    // However the dialog closes (Esc, the window's close), it closes with OK.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The menu shows Enter as the shortcut of "Fechar", named in the active
    // language.
    void nomeiaAtalhos();
    QStringList processaInconsistencias();
    void exibe(const QString &message, QString technical, QStringList failures);
};

// The instance created at library load, named after its component name.
extern TF_Erro *F_Erro;
