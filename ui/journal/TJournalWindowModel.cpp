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

QVariant TJournalWindowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const JournalEntry* e = EntryAt(index.row());
    if (!e)
        return {};
    const JournalSession& s = e->Session;
    const SessionFigures& f = e->Figures;
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return column >= Result ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role == Qt::ForegroundRole && (column == Result || column == WorkDone || column == Luck)) {
        // Every figure of money below zero in red; a work done that has no value is no figure.
        const double value = column == Result ? f.Result : column == Luck ? f.Luck : f.WorkDone;
        const bool shown = column == Result || f.WorkKnown;
        if (shown && value < 0 && YenText(value).startsWith(u'-'))
            return QColor(Qt::red);
        return f.LimitProblem.empty() ? QVariant() : QVariant(QColor(Qt::black));
    }
    // A day stored beyond what any machine does is shown as stored, and marked: a warning's
    // background (which takes no room from the figures) and the reason on its date.
    if (!f.LimitProblem.empty()) {
        // Dark text on it whatever the theme's.
        if (role == Qt::BackgroundRole)
            return QColor(255, 236, 179);
        if (role == Qt::ForegroundRole)
            return QColor(Qt::black);
        if (role == Qt::ToolTipRole && column == Date)
            return QString::fromStdString("どの台でもありえない値があります: " + f.LimitProblem);
    }
    if (role == Qt::ToolTipRole && column == WorkDone && !f.WorkKnown)
        return QString::fromStdString(f.WorkProblem);
    // A long name is elided in its column: the tip tells it whole, and the day's note with it.
    if (role == Qt::ToolTipRole && column == Hall)
        return QString::fromStdString(s.Hall);
    if (role == Qt::ToolTipRole && column == Machine)
        return QString::fromStdString(s.Note.empty() ? s.Machine : s.Machine + "\n" + s.Note);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Date:
        return QString::fromStdString(s.Date);
    case Time:
        return QString::fromStdString(s.Start + "–" + s.End);
    case Hall:
        return QString::fromStdString(s.Hall);
    case Machine:
        return QString::fromStdString(s.Machine);
    case Result:
        return YenText(f.Result);
    case WorkDone:
        return f.WorkKnown ? YenText(f.WorkDone) : QStringLiteral("-");
    case Luck:
        return f.WorkKnown ? YenText(f.Luck) : QStringLiteral("-");
    case SpinRate:
        return SpinRateText(f);
    case Hours:
        return QString::number(f.Hours, 'f', 2);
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
