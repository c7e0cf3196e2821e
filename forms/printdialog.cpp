#include "printdialog.h"

#include "dialogs.h"

#include <QPrinter>
#include <QWidget>

PrintDialog::PrintDialog(QWidget *form)
    : QObject(form), m_form(form), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{}

PrintDialog::~PrintDialog() = default;

bool PrintDialog::Execute()
{
    return frame::dialogs().printSetup(m_form, *m_printer);
}
