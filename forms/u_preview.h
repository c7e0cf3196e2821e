#pragma once

#include <QDialog>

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
};

// The preview window created last.
extern TF_Preview *F_Preview;
