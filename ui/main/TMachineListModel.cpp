#include "ui/main/TMachineListModel.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "app/HallTerms.h"
#include "library/LineList.h"
#include "platform/ConvertError.h"
#include "platform/NumberText.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/UiText.h"

namespace
{

// Field numbers of the line format that a row shows.
constexpr int RatioField = 1;
constexpr int DedamaField = 2;
constexpr int BairitsuField = 4;
constexpr int TypeField = 5;

// A classic machine buys its balls at 4 yen (250 balls per 1000 yen).
constexpr int ClassicLend = 250;

// Field `field` of a line split at every comma, as the machine reader splits it.
std::string_view Field(std::string_view line, int field)
{
    size_t start = 0;
    for (int k = 0; k < field; ++k) {
        size_t comma = line.find(',', start);
        if (comma == std::string_view::npos)
            return {};
        start = comma + 1;
    }
    return line.substr(start, line.find(',', start) - start);
}

QString TypeName(int32_t type)
{
    if (type < 0 || type >= static_cast<int32_t>(std::size(TypeNames)))
        return QString::number(type);
    return QString::fromUtf8(TypeNames[type]);
}

// Adds row `row` to `ranges`, joining it to the last range when it follows it.
void AddRow(TMachineListModel::RowRanges& ranges, int row)
{
    if (!ranges.empty() && ranges.back().second == row - 1)
        ranges.back().second = row;
    else
        ranges.emplace_back(row, row);
}

// The rows of `before` that `after` no longer has, and the rows of `after` that are new, as
// ranges; false when rows changed their order. Lines keep their order in a file, so the rows
// that stay are those of the old rows still in the new list, in the same order; the others are
// removed and the new ones inserted between them. Only the part between the first and the
// last difference is looked at.
bool ChangedRows(const std::vector<const std::string*>& before,
                 const std::vector<const std::string*>& after,
                 TMachineListModel::RowRanges& removals, TMachineListModel::RowRanges& insertions)
{
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const std::unordered_set<const std::string*> added(
        after.begin() + static_cast<std::ptrdiff_t>(head),
        after.end() - static_cast<std::ptrdiff_t>(tail));
    std::vector<const std::string*> staying;
    for (size_t i = head; i < before.size() - tail; ++i) {
        if (added.count(before[i]))
            staying.push_back(before[i]);
        else
            AddRow(removals, static_cast<int>(i));
    }
    size_t next = 0;
    for (size_t j = head; j < after.size() - tail; ++j) {
        if (next < staying.size() && after[j] == staying[next])
            ++next;
        else
            AddRow(insertions, static_cast<int>(j));
    }
    return next == staying.size();
}

} // namespace

TMachineListModel::TMachineListModel(QObject* parent) : QAbstractTableModel(parent) {}

QStringList TMachineListModel::FormatRow(const std::string& line)
{
    QStringList texts{Qs(std::string(Field(line, 0))), QString(), QString()};
    // Every line of a library file has been read once, so its numbers convert; a line that
    // does not still shows its texts as they stand instead of ending the list.
    std::string_view ratio = Field(line, RatioField);
    std::string_view type = Field(line, TypeField);
    double ratioValue = 0;
    int32_t typeValue = 0;
    texts[1] = TryStrToFloat(ratio, ratioValue)
                   ? QString::fromStdString(Format("1/%0.1f", ratioValue))
                   : Qs(std::string(ratio));
    texts[2] = TryStrToInt(type, typeValue) ? TypeName(typeValue) : Qs(std::string(type));
    const std::optional<double> border = EqualBorder(line);
    texts << (border ? QString::fromStdString(Format("%0.1f回", *border)) : U("なし"));
    return texts;
}

std::optional<double> TMachineListModel::EqualBorder(std::string_view line)
{
    MachineRecord machine;
    if (!TryStrToFloat(Field(line, RatioField), machine.Ratio) ||
        !TryStrToInt(Field(line, DedamaField), machine.Dedama) ||
        !TryStrToFloat(Field(line, BairitsuField), machine.Bairitsu))
        return std::nullopt;
    return ::EqualBorder(BallsPerSpin(machine), ClassicLend);
}

double TMachineListModel::LineSortKey(const std::string& line, int column)
{
    double value = 0;
    int32_t type = 0;
    switch (column) {
    case RatioColumn:
        return TryStrToFloat(Field(line, RatioField), value) ? value : 0;
    case TypeColumn:
        return TryStrToInt(Field(line, TypeField), type) ? type : 0;
    case BorderColumn:
        return EqualBorder(line).value_or(std::numeric_limits<double>::infinity());
    default:
        return 0;
    }
}

double TMachineListModel::SortKey(int row, int column) const
{
    if (FFixed || column == NameColumn || row < 0 || row >= rowCount())
        return row;
    if (column == FKeyColumn)
        return FSortKeys[static_cast<size_t>(row)];
    return LineSortKey(*FShown[static_cast<size_t>(row)], column);
}

void TMachineListModel::KeepSortKeys(int column)
{
    FKeyColumn = column > NameColumn && column < Columns ? column : -1;
    ComputeSortKeys();
}

void TMachineListModel::ComputeSortKeys()
{
    FSortKeys.clear();
    if (FKeyColumn < 0 || FFixed)
        return;
    FSortKeys.reserve(FShown.size());
    for (const std::string* line : FShown)
        FSortKeys.push_back(LineSortKey(*line, FKeyColumn));
}

void TMachineListModel::ShowLines(const TLineList* lines, int file)
{
    std::vector<const std::string*> shown;
    if (lines != nullptr) {
        shown.reserve(static_cast<size_t>(lines->Count()));
        for (const std::string& line : *lines)
            shown.push_back(&line);
    }
    FCachedRow = -1;
    if (FFixed || lines != FLines || file != FFile) {
        beginResetModel();
        FFixed = false;
        FLines = lines;
        FFile = file;
        FRows.clear();
        FShown = std::move(shown);
        ComputeSortKeys();
        endResetModel();
        return;
    }

    if (!MoveChangedRows(shown)) {
        beginResetModel();
        FShown = std::move(shown);
        ComputeSortKeys();
        endResetModel();
    }
}

bool TMachineListModel::MoveChangedRows(const std::vector<const std::string*>& shown)
{
    RowRanges removals;
    RowRanges insertions;
    // Rows that changed their order, or edits scattered over many places: rebuilding the
    // list at once is then as cheap and as good.
    constexpr size_t MostRanges = 64;
    if (!ChangedRows(FShown, shown, removals, insertions) ||
        removals.size() + insertions.size() > MostRanges)
        return false;
    RemoveRows(removals);
    InsertRows(shown, insertions);
    return true;
}

// The view reads rows between the steps (its current row moves), so the cached row is
// forgotten at every step: it would show another machine once the rows shift.

void TMachineListModel::RemoveRows(const RowRanges& removals)
{
    // From the last to the first, so the indices stay valid.
    for (auto it = removals.rbegin(); it != removals.rend(); ++it) {
        beginRemoveRows(QModelIndex(), it->first, it->second);
        FShown.erase(FShown.begin() + it->first, FShown.begin() + it->second + 1);
        if (FKeyColumn >= 0)
            FSortKeys.erase(FSortKeys.begin() + it->first, FSortKeys.begin() + it->second + 1);
        FCachedRow = -1;
        endRemoveRows();
    }
}

void TMachineListModel::InsertRows(const std::vector<const std::string*>& shown,
                                   const RowRanges& insertions)
{
    for (const auto& [first, last] : insertions) {
        beginInsertRows(QModelIndex(), first, last);
        FShown.insert(FShown.begin() + first, shown.begin() + first, shown.begin() + last + 1);
        if (FKeyColumn >= 0)
            for (int row = first; row <= last; ++row)
                FSortKeys.insert(FSortKeys.begin() + row,
                                 LineSortKey(*FShown[static_cast<size_t>(row)], FKeyColumn));
        FCachedRow = -1;
        endInsertRows();
    }
}

void TMachineListModel::ShowRows(const QList<QStringList>& rows, Qt::ItemFlags flags)
{
    beginResetModel();
    FFixed = true;
    FLines = nullptr;
    FFile = -1;
    FShown.clear();
    FShown.shrink_to_fit();
    FSortKeys.clear();
    FRows = rows;
    FRowFlags = flags;
    FCachedRow = -1;
    endResetModel();
}

void TMachineListModel::SetHeaderLabels(const QStringList& labels)
{
    if (labels == FHeader)
        return;
    FHeader = labels;
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
}

QString TMachineListModel::HeaderLabel(int column) const
{
    return column >= 0 && column < FHeader.size() ? FHeader[column] : QString();
}

const QStringList& TMachineListModel::RowTexts(int row) const
{
    if (FFixed)
        return FRows[row];
    if (row != FCachedRow) {
        FCachedTexts = FormatRow(*FShown[static_cast<size_t>(row)]);
        FCachedRow = row;
    }
    return FCachedTexts;
}

QString TMachineListModel::CellText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= Columns)
        return QString();
    // The list's type-ahead search reads the names of many rows in turn: a name alone needs
    // no formatting of its row.
    if (column == 0 && !FFixed && row != FCachedRow)
        return Qs(std::string(Field(*FShown[static_cast<size_t>(row)], 0)));
    const QStringList& texts = RowTexts(row);
    return column < texts.size() ? texts[column] : QString();
}

int TMachineListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return FFixed ? static_cast<int>(FRows.size()) : static_cast<int>(FShown.size());
}

int TMachineListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant TMachineListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole && !FFixed && index.column() == BorderColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    return CellText(index.row(), index.column());
}

QVariant TMachineListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return HeaderLabel(section);
}

Qt::ItemFlags TMachineListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return FFixed ? FRowFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
