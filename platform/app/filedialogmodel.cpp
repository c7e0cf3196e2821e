/*
 * Puts a proxy between Qt's file dialog and its files model to rewrite the date column's text, and
 * widens the dialog until its columns fit. attach() wires both: the view asks data() for its
 * texts, and directoryLoaded runs fitColumns().
 */
#include "filedialogmodel_p.h"

#include "regional/datetimetext.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace app {

namespace {

void fitColumns(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || !view->model())
        return;
    QHeaderView *header = view->header();
    for (int column = 1; column < header->count(); ++column)
        view->resizeColumnToContents(column);
    // A header 700 pixels long in a viewport of 620 widens the dialog by 80; it is not narrowed
    // when there is room to spare.
    const int missing = header->length() - view->viewport()->width();
    if (missing > 0)
        dialog.resize(dialog.width() + missing, dialog.height());
}

} // namespace

void FileDialogModel::attach(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new FileDialogModel(&dialog));
    if (auto *files = dialog.findChild<QFileSystemModel *>()) {
        // With the dialog as context the connection ends with it, so the captured reference does
        // not outlive it.
        connect(files, &QFileSystemModel::directoryLoaded, &dialog,
                [&dialog] { fitColumns(dialog); });
    }
}

QVariant FileDialogModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && index.column() == DateColumn) {
        if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel())) {
            const regional::RegionalSettings &settings = regional::RegionalSettings::current();
            return regional::DateTimeText::format(
                files->lastModified(mapToSource(index)),
                settings.shortDateFormat() + QStringLiteral(" hh:nn"), settings);
        }
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace app
