/*
 * Keeps lines in the order of their sort keys, with no two entries of equal key, so that finding a
 * line is a binary search. Single changes go through AddWithKey and Delete, while AddMany sorts a
 * whole batch and merges it in. Beside the entries stands an index from name, the text before the
 * first comma, to the entries that carry it. Single changes keep that index up to date; AddMany
 * only marks it stale, and the next lookup by name rebuilds it from the entries.
 */
#include "library/LineList.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "platform/Cp932.h"

namespace
{

// Without a comma find gives npos, and the whole line is the name. The result is a view into the
// line and lives no longer than it.
std::string_view NameOf(std::string_view line)
{
    return line.substr(0, line.find(','));
}

bool KeyLess(const std::shared_ptr<const LineEntry>& a, const std::shared_ptr<const LineEntry>& b)
{
    return a->Key < b->Key;
}

// Below this many texts the threads cost more than they save.
constexpr size_t TextsPerThread = 4096;
constexpr unsigned MaxKeyThreads = 8;

} // namespace

// Gives the key of texts[i] at keys[i], whatever the number of threads. 10001 texts allow at most
// 2 threads: the chunk is rounded up to 5001, so the parts are 0 to 5001 and 5001 to 10001. Below
// 8192 texts the division gives 0 or 1 and the work stays on the calling thread.
std::vector<std::string> SortKeys(const std::vector<std::string_view>& texts)
{
    std::vector<std::string> keys(texts.size());
    unsigned threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()),
                                         MaxKeyThreads, texts.size() / TextsPerThread});
    auto work = [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            keys[i] = Cp932SortKey(texts[i]);
    };
    if (threads <= 1) {
        work(0, texts.size());
        return keys;
    }
    // Each thread has its own collator; the texts and the keys' slots are disjoint.
    std::vector<std::thread> pool;
    // An exception that leaves a thread's function ends the program, so each part stores its own
    // in its slot. The first one is thrown again only after the joins, since destroying a thread
    // not yet joined would end the program too.
    std::vector<std::exception_ptr> errors(threads);
    size_t chunk = (texts.size() + threads - 1) / threads;
    for (unsigned t = 0; t < threads; ++t) {
        size_t first = std::min(texts.size(), t * chunk);
        size_t last = std::min(texts.size(), first + chunk);
        const auto part = [&, t, first, last] {
            try {
                work(first, last);
            } catch (...) {
                errors[t] = std::current_exception();
            }
        };
        // A thread the system refuses (no memory for its stack, a process limit): its part
        // is done here.
        try {
            pool.emplace_back(part);
        } catch (...) {
            part();
        }
    }
    for (std::thread& thread : pool)
        thread.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    return keys;
}

std::vector<std::string> TLineList::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(FEntries.size());
    for (const EntryPtr& entry : FEntries)
        lines.push_back(entry->Line);
    return lines;
}

// The first position whose key is not less than the one given: where it is, or where it would be
// inserted. It may be the end, so callers check before they look.
size_t TLineList::LowerBound(std::string_view key) const
{
    auto it = std::lower_bound(FEntries.begin(), FEntries.end(), key,
                               [](const EntryPtr& e, std::string_view k) { return e->Key < k; });
    return static_cast<size_t>(it - FEntries.begin());
}

int TLineList::IndexOfKey(std::string_view key) const
{
    size_t at = LowerBound(key);
    if (at < FEntries.size() && FEntries[at]->Key == key)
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

// The key must be the line's Cp932SortKey, as nothing here checks it. Returns the new index, or -1
// with the list unchanged when the key is already present.
int TLineList::AddWithKey(std::string line, std::string key)
{
    size_t at = LowerBound(key);
    if (at < FEntries.size() && FEntries[at]->Key == key)
        return -1;
    auto entry = std::make_shared<const LineEntry>(LineEntry{std::move(line), std::move(key)});
    FEntries.insert(FEntries.begin() + static_cast<std::ptrdiff_t>(at), entry);
    IndexName(entry);
    return static_cast<int>(at);
}

void TLineList::Delete(int index)
{
    // Must come before the erase: the index holds a plain pointer, and the erase may free the
    // entry whose name is needed to find it.
    UnindexName(FEntries[index]);
    FEntries.erase(FEntries.begin() + index);
}

int TLineList::Replace(int index, std::string line)
{
    std::string key = Cp932SortKey(line);
    if (key == FEntries[index]->Key) {
        // Same place in the order; only the letter case may differ.
        UnindexName(FEntries[index]);
        FEntries[index] =
            std::make_shared<const LineEntry>(LineEntry{std::move(line), std::move(key)});
        IndexName(FEntries[index]);
        return index;
    }
    // The line may move: with keys a, c, e, replacing index 0 by d leaves c, e and inserts at 1,
    // which is returned. If another entry already has the new key the result is -1, and the old
    // line has been removed by then.
    Delete(index);
    return AddWithKey(std::move(line), std::move(key));
}

void TLineList::Clear()
{
    FEntries.clear();
    FNames.clear();
    FNamesStale = false;
}

void TLineList::AddMany(std::vector<LineEntry> entries)
{
    // Sort views of the keys with their positions, so that of equal keys the first one given
    // comes first and wins, as when the lines are added one by one.
    struct Item {
        std::string_view Key;
        size_t Index;
    };
    std::vector<Item> order(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = {entries[i].Key, i};
    // std::sort does not keep equal items in order, so the position decides. Keys b, a, b sort to
    // positions 1, 0, 2, and the last is dropped as a repeat.
    std::sort(order.begin(), order.end(), [](const Item& a, const Item& b) {
        int c = a.Key.compare(b.Key);
        return c < 0 || (c == 0 && a.Index < b.Index);
    });
    std::vector<EntryPtr> fresh;
    fresh.reserve(order.size());
    std::string_view previous;
    // Without this flag an empty key in first place would equal the empty initial view and be
    // dropped as a repeat.
    bool first = true;
    for (const Item& item : order) {
        bool repeat = !first && item.Key == previous;
        first = false;
        if (repeat || (!FEntries.empty() && ContainsKey(item.Key))) {
            previous = item.Key;
            continue;
        }
        fresh.push_back(std::make_shared<const LineEntry>(std::move(entries[item.Index])));
        previous = fresh.back()->Key; // the moved-from key no longer holds the text
    }
    if (fresh.empty())
        return;
    // The name index is rebuilt when it is next asked.
    FNamesStale = true;
    FNames.clear();
    if (FEntries.empty()) {
        FEntries = std::move(fresh);
        return;
    }
    std::vector<EntryPtr> merged;
    merged.reserve(FEntries.size() + fresh.size());
    // Both sides are sorted and share no key, since keys already in the list were dropped above,
    // so the result again has each key once.
    std::merge(FEntries.begin(), FEntries.end(), fresh.begin(), fresh.end(),
               std::back_inserter(merged), KeyLess);
    FEntries = std::move(merged);
}

bool TLineList::ContainsName(std::string_view name) const
{
    RefreshNames();
    return FNames.count(name) > 0;
}

// Several entries may share a name, and the index keeps them in no useful order, so each one's
// position is looked up by key and the highest wins; -1 when there is none.
int TLineList::LastIndexOfName(std::string_view name) const
{
    RefreshNames();
    auto [first, last] = FNames.equal_range(name);
    int found = -1;
    for (auto it = first; it != last; ++it)
        found = std::max(found, IndexOfKey(it->second->Key));
    return found;
}

bool TLineList::operator==(const TLineList& other) const
{
    // Compares the entries' contents, not the pointers. Passing both ends makes lists of different
    // length unequal.
    return std::equal(FEntries.begin(), FEntries.end(), other.FEntries.begin(),
                      other.FEntries.end(),
                      [](const EntryPtr& a, const EntryPtr& b) { return *a == *b; });
}

// Writes the index although it is const, so the first name lookup after AddMany must not run on
// two threads at once for the same list.
void TLineList::RefreshNames() const
{
    if (!FNamesStale)
        return;
    FNames.clear();
    FNames.reserve(FEntries.size());
    for (const EntryPtr& entry : FEntries)
        FNames.emplace(NameOf(entry->Line), entry.get());
    FNamesStale = false;
}

void TLineList::IndexName(const EntryPtr& entry)
{
    // While the index is stale there is nothing to keep up: the rebuild reads the entries as they
    // are by then.
    if (FNamesStale)
        return;
    FNames.emplace(NameOf(entry->Line), entry.get());
}

void TLineList::UnindexName(const EntryPtr& entry)
{
    if (FNamesStale)
        return;
    auto [first, last] = FNames.equal_range(NameOf(entry->Line));
    for (auto it = first; it != last; ++it)
        if (it->second == entry.get()) {
            FNames.erase(it);
            return;
        }
}
