/*
 * Edits a cell through a combo box filled with the names current at opening, then writes its text
 * back to the model.
 */
#include "ui/sheets/TSheetEditorChoice.h"

#include <QComboBox>
#include <QLineEdit>

TSheetEditorChoice::TSheetEditorChoice(std::function<QStringList()> names, QObject* parent)
    : QStyledItemDelegate(parent), FNames(std::move(names))
{
}

QWidget* TSheetEditorChoice::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(FNames());
    return combo;
}

void TSheetEditorChoice::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    const int at = combo->findText(text);
    if (at >= 0)
        combo->setCurrentIndex(at);
    // A filled combo starts on its first name, so a cell text that is empty or not listed must be
    // set here, or that first name would be committed instead.
    combo->setEditText(text);
    combo->lineEdit()->selectAll();
}

void TSheetEditorChoice::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const
{
    // Takes the text, not the index, so a typed name missing from the list is stored too.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        model->setData(index, combo->currentText().trimmed(), Qt::EditRole);
}
