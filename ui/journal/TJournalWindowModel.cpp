#include "ui/journal/TJournalWindowModel.h"

#include <QColor>

namespace
{

// Rows read are kept up to this many; scrolling through a longer journal reads them again.
constexpr size_t KeptRows = 4000;

const char* const Headers[TJournalWindowModel::Count] = {
    "日付", "時間", "ホール", "機種", "収支", "仕事量", "余剰", "回転率（95%）", "時間数"};

} // namespace

TJournalWindowModel::TJournalWindowModel(QObject* parent) : QAbstractTableModel(parent) {}

void TJournalWindowModel::Refresh(TJournal* journal, const JournalFilter& filter)
{
    beginResetModel();
    FJournal = journal;
    FRead.clear();
    FIds = journal ? journal->ListIds(filter) : std::vector<int64_t>{};
    endResetModel();
}

int64_t TJournalWindowModel::IdAt(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < FIds.size() ? FIds[static_cast<size_t>(row)] : 0;
}

int TJournalWindowModel::RowOf(int64_t id) const
{
    for (size_t i = 0; i < FIds.size(); ++i)
        if (FIds[i] == id)
            return static_cast<int>(i);
    return -1;
}

const JournalEntry* TJournalWindowModel::EntryAt(int row) const
{
    const int64_t id = IdAt(row);
    if (id == 0 || !FJournal)
        return nullptr;
    if (auto it = FRead.find(id); it != FRead.end())
        return &it->second;
    std::optional<JournalSession> session;
    try {
        session = FJournal->Find(id);
    } catch (const EJournalError&) {
        // The file went away under the list (another program); the row reads as empty.
    }
    if (!session)
        return nullptr;
    if (FRead.size() >= KeptRows)
        FRead.clear();
    SessionFigures figures = FCalculator.Compute(*session);
    return &FRead.emplace(id, JournalEntry{std::move(*session), std::move(figures)}).first->second;
}

int TJournalWindowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FIds.size());
}

int TJournalWindowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count;
}

QString TJournalWindowModel::YenText(double yen)
{
    return QString::number(yen, 'f', 0);
}

QString TJournalWindowModel::SpinRateText(const SessionFigures& f)
{
    if (!f.SpinRateMeasured)
        return QStringLiteral("-");
    return QStringLiteral("%1（%2–%3）")
        .arg(f.SpinRate, 0, 'f', 1)
        .arg(f.SpinRateLow, 0, 'f', 1)
        .arg(f.SpinRateHigh, 0, 'f', 1);
}

namespace
{

using Column = TJournalWindowModel::Column;

// Every figure of money below zero in red (a work done that has no value is no figure); a day
// beyond the limits in dark text on its warning background, whatever the theme's.
QVariant CellForeground(const SessionFigures& f, int column)
{
    if (column == Column::Result || column == Column::WorkDone || column == Column::Luck) {
        const double value = column == Column::Result ? f.Result
                             : column == Column::Luck ? f.Luck
                                                      : f.WorkDone;
        const bool shown = column == Column::Result || f.WorkKnown;
        if (shown && value < 0 && TJournalWindowModel::YenText(value).startsWith(u'-'))
            return QColor(Qt::red);
    }
    return f.LimitProblem.empty() ? QVariant() : QVariant(QColor(Qt::black));
}

// A long name is elided in its column: the tip tells it whole, and the day's note with it. A
// day stored beyond what any machine does tells why on its date.
QVariant CellToolTip(const JournalSession& s, const SessionFigures& f, int column)
{
    if (!f.LimitProblem.empty() && column == Column::Date)
        return QString::fromStdString("どの台でもありえない値があります: " + f.LimitProblem);
    if (column == Column::WorkDone && !f.WorkKnown)
        return QString::fromStdString(f.WorkProblem);
    if (column == Column::Hall)
        return QString::fromStdString(s.Hall);
    if (column == Column::Machine)
        return QString::fromStdString(s.Note.empty() ? s.Machine : s.Machine + "\n" + s.Note);
    return {};
}

QVariant CellText(const JournalSession& s, const SessionFigures& f, int column)
{
    switch (column) {
    case Column::Date:
        return QString::fromStdString(s.Date);
    case Column::Time:
        return QString::fromStdString(s.Start + "–" + s.End);
    case Column::Hall:
        return QString::fromStdString(s.Hall);
    case Column::Machine:
        return QString::fromStdString(s.Machine);
    case Column::Result:
        return TJournalWindowModel::YenText(f.Result);
    case Column::WorkDone:
        return f.WorkKnown ? TJournalWindowModel::YenText(f.WorkDone) : QStringLiteral("-");
    case Column::Luck:
        return f.WorkKnown ? TJournalWindowModel::YenText(f.Luck) : QStringLiteral("-");
    case Column::SpinRate:
        return TJournalWindowModel::SpinRateText(f);
    case Column::Hours:
        return QString::number(f.Hours, 'f', 2);
    default:
        return {};
    }
}

} // namespace

QVariant TJournalWindowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const JournalEntry* e = EntryAt(index.row());
    if (!e)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::TextAlignmentRole:
        return column >= Result ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole:
        return CellForeground(e->Figures, column);
    case Qt::BackgroundRole:
        // A day stored beyond what any machine does is shown as stored, and marked: a
        // warning's background takes no room from the figures.
        return e->Figures.LimitProblem.empty() ? QVariant() : QVariant(QColor(255, 236, 179));
    case Qt::ToolTipRole:
        return CellToolTip(e->Session, e->Figures, column);
    case Qt::DisplayRole:
        return CellText(e->Session, e->Figures, column);
    default:
        return {};
    }
}

QVariant TJournalWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= Count)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(Headers[section]);
}
