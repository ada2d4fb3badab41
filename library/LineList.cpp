#include "library/LineList.h"

#include <algorithm>
#include <iterator>

#include "platform/Cp932.h"

namespace {

std::string_view NameOf(std::string_view line)
{
    return line.substr(0, line.find(','));
}

bool KeyLess(const TLineEntry& a, const TLineEntry& b)
{
    return a.Key < b.Key;
}

} // namespace

std::vector<std::string> TLineList::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(FEntries.size());
    for (const TLineEntry& entry : FEntries)
        lines.push_back(entry.Line);
    return lines;
}

size_t TLineList::LowerBound(std::string_view key) const
{
    auto it = std::lower_bound(FEntries.begin(), FEntries.end(), key,
                               [](const TLineEntry& e, std::string_view k) { return e.Key < k; });
    return static_cast<size_t>(it - FEntries.begin());
}

int TLineList::IndexOfKey(std::string_view key) const
{
    size_t at = LowerBound(key);
    if (at < FEntries.size() && FEntries[at].Key == key)
        return static_cast<int>(at);
    return -1;
}

int TLineList::IndexOf(std::string_view line) const
{
    return IndexOfKey(Cp932SortKey(line));
}

int TLineList::Add(std::string line)
{
    std::string key = Cp932SortKey(line);
    return AddWithKey(std::move(line), std::move(key));
}

int TLineList::AddWithKey(std::string line, std::string key)
{
    size_t at = LowerBound(key);
    if (at < FEntries.size() && FEntries[at].Key == key)
        return -1;
    auto it = FEntries.insert(FEntries.begin() + static_cast<std::ptrdiff_t>(at),
                              TLineEntry{std::move(line), std::move(key)});
    IndexName(*it);
    return static_cast<int>(at);
}

void TLineList::Delete(int index)
{
    UnindexName(FEntries[index]);
    FEntries.erase(FEntries.begin() + index);
}

int TLineList::Replace(int index, std::string line)
{
    std::string key = Cp932SortKey(line);
    if (key == FEntries[index].Key) {
        // Same place in the order; only the letter case may differ.
        UnindexName(FEntries[index]);
        FEntries[index].Line = std::move(line);
        IndexName(FEntries[index]);
        return index;
    }
    Delete(index);
    return AddWithKey(std::move(line), std::move(key));
}

void TLineList::Clear()
{
    FEntries.clear();
    FNames.clear();
}

void TLineList::AddMany(std::vector<TLineEntry> entries)
{
    // Of lines with equal keys the first one given wins, as when they are added one by one.
    std::stable_sort(entries.begin(), entries.end(), KeyLess);
    auto last = std::unique(entries.begin(), entries.end(),
                            [](const TLineEntry& a, const TLineEntry& b) { return a.Key == b.Key; });
    entries.erase(last, entries.end());
    if (!FEntries.empty())
        std::erase_if(entries, [this](const TLineEntry& e) { return ContainsKey(e.Key); });
    if (entries.empty())
        return;
    for (const TLineEntry& entry : entries)
        IndexName(entry);
    if (FEntries.empty()) {
        FEntries = std::move(entries);
        return;
    }
    std::vector<TLineEntry> merged;
    merged.reserve(FEntries.size() + entries.size());
    std::merge(std::make_move_iterator(FEntries.begin()), std::make_move_iterator(FEntries.end()),
               std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()),
               std::back_inserter(merged), KeyLess);
    FEntries = std::move(merged);
}

int TLineList::LastIndexOfName(std::string_view name) const
{
    auto found = FNames.find(std::string(name));
    if (found == FNames.end())
        return -1;
    int last = -1;
    for (const std::string& key : found->second)
        last = std::max(last, IndexOfKey(key));
    return last;
}

bool TLineList::ContainsName(std::string_view name) const
{
    return FNames.find(std::string(name)) != FNames.end();
}

void TLineList::IndexName(const TLineEntry& entry)
{
    FNames[std::string(NameOf(entry.Line))].push_back(entry.Key);
}

void TLineList::UnindexName(const TLineEntry& entry)
{
    auto found = FNames.find(std::string(NameOf(entry.Line)));
    if (found == FNames.end())
        return;
    std::vector<std::string>& keys = found->second;
    auto it = std::find(keys.begin(), keys.end(), entry.Key);
    if (it != keys.end())
        keys.erase(it);
    if (keys.empty())
        FNames.erase(found);
}
