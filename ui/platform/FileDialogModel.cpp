#include "ui/platform/FileDialogModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QLocale>

namespace
{

// The columns of the dialog's file system model.
enum FileColumn { NameColumn, SizeColumn, TypeColumn, DateColumn };

} // namespace

QVariant TFileDialogModel::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    const int column = index.column();
    if (role != Qt::DisplayRole || files == nullptr || column == NameColumn)
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (column == TypeColumn) {
        // Qt's Japanese texts name a folder only in the dialog's own words.
        if (files->isDir(source))
            return QCoreApplication::translate("QFileDialog", "Folder");
        return QIdentityProxyModel::data(index, role);
    }
    // A folder has no size; the drives' list of "Computer" has no date either.
    QVariant shown = files->data(source, role);
    if (shown.toString().isEmpty())
        return shown;
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    if (column == SizeColumn)
        return japanese.formattedDataSize(files->size(source), 2,
                                          QLocale::DataSizeTraditionalFormat);
    return japanese.toString(files->lastModified(source), QLocale::ShortFormat);
}

void UseJapaneseFileList(QFileDialog& dialog)
{
    dialog.setProxyModel(new TFileDialogModel(&dialog));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr)
        return;
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QFontMetrics metrics(view->font());
    // The widest texts of their columns, with room for a cell's margins.
    auto widen = [&](int column, const QString& widest) {
        const int width = metrics.horizontalAdvance(widest) + 16;
        if (view->header()->sectionSize(column) < width)
            view->header()->resizeSection(column, width);
    };
    widen(SizeColumn,
          japanese.formattedDataSize(1023LL << 20, 2, QLocale::DataSizeTraditionalFormat));
    widen(SizeColumn, japanese.formattedDataSize(1023, 2, QLocale::DataSizeTraditionalFormat));
    widen(DateColumn,
          japanese.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat));
}
