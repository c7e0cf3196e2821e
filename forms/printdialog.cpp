/*
 * Hands the form and the object's own high-resolution printer to the application's dialog seam and
 * returns its answer.
 */
#include "printdialog_p.h"

#include "app/dialogs.h"

#include <QPrinter>
#include <QWidget>

PrintDialog::PrintDialog(QWidget *form)
    : QObject(form), m_form(form), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{}

PrintDialog::~PrintDialog() = default;

bool PrintDialog::Execute()
{
    return app::dialogs().printSetup(m_form, *m_printer);
}
