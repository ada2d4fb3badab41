#pragma once
// One round split of the quick entry (ヘソ, RUSH中, 上位RUSH中): a row of fields per outcome as
// a maker's sheet lists them — 割合 (%), ラウンド, 表記出玉 and 行き先 — with its net balls after
// the 削り beside it. The fields follow each other in the tab order, so a player types a row as it
// reads on the sheet.
#include <QGroupBox>
#include <vector>

#include "app/QuickEntry.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class TQuickEntrySplit : public QGroupBox
{
    Q_OBJECT
public:
    // `title` carries the box's mnemonic; `addCaption` the add button's.
    TQuickEntrySplit(const QString& title, const QString& addCaption, QWidget* parent = nullptr);

    struct Row {
        QLineEdit* Share = nullptr;
        QLineEdit* Rounds = nullptr;
        QLineEdit* Balls = nullptr;
        QComboBox* To = nullptr;
        QLabel* Net = nullptr; // the net balls after the 削り
        QPushButton* Remove = nullptr;
    };
    std::vector<Row> Rows;
    QPushButton* AddButton = nullptr;

    void SetRows(const std::vector<QuickRow>& rows);
    // The rows as typed; a field that holds no number is told in `unread` (the field, and the
    // column as the screen labels it) and read as 0.
    struct Unread {
        QLineEdit* Field = nullptr;
        int Row = 0;
        QuickColumn Column = QuickColumn::None;
    };
    std::vector<QuickRow> Read(std::vector<Unread>& unread) const;
    // Whether 上位RUSH is offered as a goal (LT only). A row leading there keeps it.
    void SetUpperOffered(bool offered);
    void ShowNet(double cut);
    // The box's controls in the order Tab visits them: row by row, then the add button.
    std::vector<QWidget*> TabChain() const;
    // The field of a row and column, for a problem to point at.
    QWidget* Field(int row, QuickColumn column) const;

    void AddRowButtonClick();
    void RemoveRow(int row);

signals:
    void Changed();

private:
    Row MakeRow(const QuickRow& value);
    void Relayout();

    QGridLayout* FGrid = nullptr;
    bool FUpperOffered = false;
};
