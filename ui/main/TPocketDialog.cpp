/*
 * Builds two check lists from the caller's texts and returns the ticked entries as indices into
 * those same texts, so the caller maps each number back to its own hall or file.
 */
#include "ui/main/TPocketDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

QListWidget* CheckList(const QStringList& texts, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    for (const QString& text : texts) {
        // Constructing the item with the list appends it, so row i holds texts[i].
        auto* item = new QListWidgetItem(text, list);
        // Without ItemIsSelectable a row can be ticked but not highlighted.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    return list;
}

// Rows come in ascending order: the first and third of three ticked give {0, 2}.
std::vector<int> Checked(const QListWidget* list)
{
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            rows.push_back(i);
    return rows;
}

} // namespace

TPocketDialog::TPocketDialog(const QStringList& halls, const QStringList& files, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("携帯用ページを書き出す"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("ページに入れるホール（条件セット）"), this));
    HallList = CheckList(halls, this);
    layout->addWidget(HallList);
    layout->addWidget(new QLabel(QString::fromUtf8("ページに入れる機種ファイル"), this));
    FileList = CheckList(files, this);
    layout->addWidget(FileList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected once both lists and OkButton are set, since UpdateOk reads all three.
    connect(HallList, &QListWidget::itemChanged, this, [this] { UpdateOk(); });
    connect(FileList, &QListWidget::itemChanged, this, [this] { UpdateOk(); });
    // Filling the lists signalled nothing here, so this call sets the first state: an empty list
    // leaves OK disabled.
    UpdateOk();
}

std::vector<int> TPocketDialog::ChosenHalls() const
{
    return Checked(HallList);
}

std::vector<int> TPocketDialog::ChosenFiles() const
{
    return Checked(FileList);
}

void TPocketDialog::UpdateOk()
{
    OkButton->setEnabled(!ChosenHalls().empty() && !ChosenFiles().empty());
}
