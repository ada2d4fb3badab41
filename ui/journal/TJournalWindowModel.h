#pragma once
// The journal window's list of sessions: a model over the journal file, not a copy of it. It
// holds the ids the filter selects (newest first) and reads a session, with its figures, only
// when the view asks for its row, keeping the rows it has read until the next refresh.
#include <QAbstractTableModel>
#include <unordered_map>
#include <vector>

#include "journal/JournalTotals.h"
#include "journal/TJournal.h"

class TJournalWindowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Date, Time, Hall, Machine, Result, WorkDone, Luck, SpinRate, Hours, Count };

    explicit TJournalWindowModel(QObject* parent = nullptr);

    // Reads the ids of the filter again; nullptr shows no rows.
    void Refresh(TJournal* journal, const JournalFilter& filter);
    int64_t IdAt(int row) const;
    int RowOf(int64_t id) const; // -1 when the filter does not show it
    // The row's session and figures; nullptr when the row no longer reads (deleted meanwhile).
    const JournalEntry* EntryAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The texts the list shows for a session's figures.
    static QString YenText(double yen);
    static QString SpinRateText(const SessionFigures& f);

private:
    TJournal* FJournal = nullptr;
    std::vector<int64_t> FIds;
    mutable std::unordered_map<int64_t, JournalEntry> FRead;
    mutable TFigureCalculator FCalculator;
};
