#pragma once
// The file dialogs' list in the formats a Japanese desktop shows: a file's size as
// "479 バイト" or "1.24 KB" and its date as "2026/12/20 15:27", whatever locale the program was
// started in (the dialog's own model writes them in the system locale, often C), and a folder's
// type in Japanese.
#include <QIdentityProxyModel>

class TFileDialogModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class QFileDialog;
// Puts the model into a widget-based `dialog` and widens its size and date columns to the
// longest texts it writes. A native dialog keeps its own list.
void UseJapaneseFileList(QFileDialog& dialog);
