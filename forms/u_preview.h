#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
class ReportViewer;
class TNumEdit;

namespace report {
class Report;
}

// The preview window: shows a report's pages on screen with page navigation,
// a page box, zoom and printing. The caller sets the report's device type to
// "Screen" and opens its data before Execute(), and releases the window after.
class TF_Preview : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *owner = nullptr);
    ~TF_Preview() override;

    // Shows the window modally with `report`; returns when it closes.
    void Execute(report::Report *report);
    // Shows the "save as workbook" button, labelled `caption` with the hint
    // `hint`, whose click (or Ctrl+S) runs `save`. Without it the button stays hidden.
    void setSaveWorkbook(std::function<void()> save, const QString &caption, const QString &hint);

    QToolBar *ToolBar1;
    QToolButton *B_Sair;
    QToolButton *B_Imprime;
    QToolButton *B_Planilha;
    QWidget *ToolButton7;
    QWidget *Panel4;
    QFrame *Panel2;
    QLabel *Label2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    TNumEdit *NumEdit1;
    QToolButton *SpeedButton5;
    QToolButton *SpeedButton6;
    QFrame *Panel3;
    QLabel *Label3;
    QComboBox *AdrockComboBox1;
    ReportViewer *ppViewer1;
    QFrame *Panel1;
    QLabel *L_Status;
    QMenu *PopupMenu1;
    QAction *Imprime1;
    QAction *Planilha1;
    QAction *N1;
    QAction *Irparapgina1;
    QAction *Zoom1;
    QAction *N3;
    QAction *Sair1;

    void FormShow(QObject *sender);
    void NumEdit1Enter(QObject *sender);
    void NumEdit1Exit(QObject *sender);
    void NumEdit1KeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift);
    void ppViewer1PageChange(QObject *sender);
    void ppViewer1StatusChange(QObject *sender);
    void AdrockComboBox1Change(QObject *sender);
    void SpeedButton3Click(QObject *sender);
    void SpeedButton4Click(QObject *sender);
    void SpeedButton5Click(QObject *sender);
    void SpeedButton6Click(QObject *sender);
    void B_ImprimeClick(QObject *sender);
    void B_SairClick(QObject *sender);
    void B_PlanilhaClick(QObject *sender);
    void Imprime1Click(QObject *sender);
    void Irparapgina1Click(QObject *sender);
    void Zoom1Click(QObject *sender);
    void Sair1Click(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreateToolBar();
    void ConnectHandlers();
    // Widens the page box (and its group) beyond its design width when that
    // would not hold every page number of the report.
    void FitPageBox();

    // The report has been rendered into the viewer during this showing.
    bool Executed = false;
    std::function<void()> m_saveWorkbook;
};

// The preview window created last.
extern TF_Preview *F_Preview;
