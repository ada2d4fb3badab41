#pragma once
// The sheet editor's cells that name a state or a table: an editable choice list of the names
// the sheet has at the moment, so a name is picked rather than typed again (a new one can still
// be typed).
#include <QStyledItemDelegate>
#include <functional>

class TSheetEditorChoice : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `names` gives the names to offer when the cell's editor opens.
    TSheetEditorChoice(std::function<QStringList()> names, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    std::function<QStringList()> FNames;
};
