#pragma once

#include <QIdentityProxyModel>

class QFileDialog;

namespace app {

// What the file dialog lists, with the modification dates in the regional
// settings' short date and time (Qt writes them in the system's locale,
// whatever the library's). attach() also fits the detail view's columns to
// their contents each time a folder is read, widening the dialog when they
// need it.
class FileDialogModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Puts a new model owned by `dialog` between the dialog and its files.
    static void attach(QFileDialog &dialog);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The column of the modification date.
    static constexpr int DateColumn = 3;
};

} // namespace app
