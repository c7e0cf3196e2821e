#pragma once

#include <QObject>
#include <memory>

class QPrinter;
class QWidget;

// The printer set-up dialog of a form: runs through the library's dialog seam
// on a printer of its own, which keeps the choices from one run to the next.
class PrintDialog : public QObject
{
    Q_OBJECT
public:
    explicit PrintDialog(QWidget *form);
    ~PrintDialog() override;

    // Whether the dialog offers a page range (the seam's dialog always does).
    bool pageNumbers() const { return m_pageNumbers; }
    void setPageNumbers(bool on) { m_pageNumbers = on; }

    QPrinter &printer() { return *m_printer; }

    // Shows the dialog; false when the user cancels.
    bool Execute();

private:
    QWidget *m_form;
    std::unique_ptr<QPrinter> m_printer;
    bool m_pageNumbers = false;
};
