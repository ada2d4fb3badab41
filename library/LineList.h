#pragma once
// TLineList: the machine lines of one library file, always sorted.
//
// Lines are kept in ascending order of their collation key (Cp932SortKey: the Japanese order
// with letter case ignored, ties broken by code point), so the list is the machine list's order
// and the order the file is written in. Lines with equal keys, that is lines equal ignoring
// letter case, count as one: adding such a line leaves the list as it was. Each line's key is
// computed once and kept beside it, so every comparison is a byte comparison of keys.
//
// The list also indexes the lines by name (the text before the first comma) so that the name
// checks of the machine editor, the loader and the paste need no scan of the file.
//
// Entries are immutable and shared: copying a list (the undo snapshot) copies no text, and
// adding a line shifts pointers, not strings.
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct LineEntry {
    std::string Line; // CP932
    std::string Key;  // Cp932SortKey(Line)

    bool operator==(const LineEntry&) const = default;
};

// Cp932SortKey of every text, computed on several threads when there are many.
std::vector<std::string> SortKeys(const std::vector<std::string_view>& texts);

class TLineList
{
    using EntryPtr = std::shared_ptr<const LineEntry>;

public:
    // Iterates over the lines (not the keys).
    class const_iterator
    {
    public:
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using reference = const std::string&;
        using pointer = const std::string*;
        using iterator_category = std::forward_iterator_tag;

        const_iterator() = default;
        explicit const_iterator(std::vector<EntryPtr>::const_iterator it) : FIt(it) {}
        reference operator*() const { return (*FIt)->Line; }
        pointer operator->() const { return &(*FIt)->Line; }
        const_iterator& operator++()
        {
            ++FIt;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++FIt;
            return old;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        std::vector<EntryPtr>::const_iterator FIt;
    };

    int Count() const { return static_cast<int>(FEntries.size()); }
    bool Empty() const { return FEntries.empty(); }
    const std::string& operator[](int index) const { return FEntries[index]->Line; }
    const std::string& Key(int index) const { return FEntries[index]->Key; }
    const_iterator begin() const { return const_iterator(FEntries.begin()); }
    const_iterator end() const { return const_iterator(FEntries.end()); }
    // The lines in order, as a copy.
    std::vector<std::string> Lines() const;

    // Adds a line in its sorted place and answers its index, or -1 when a line with an equal
    // key is already there (the list is then unchanged).
    int Add(std::string line);
    // As Add, with the line's key already computed (Cp932SortKey(line)).
    int AddWithKey(std::string line, std::string key);
    // Index of the line whose key equals `key`, or -1.
    int IndexOfKey(std::string_view key) const;
    bool ContainsKey(std::string_view key) const { return IndexOfKey(key) >= 0; }
    // Index of the line equal to `line` ignoring letter case, or -1.
    int IndexOf(std::string_view line) const;
    // Removes line `index` (0..Count()-1).
    void Delete(int index);
    // Puts `line` in place of line `index` and restores the order: the new line's index, or -1
    // when it equals another line ignoring letter case and so merges into it.
    int Replace(int index, std::string line);
    void Clear();

    // Adds many lines in one merge: the list that adding them one by one in the given order
    // would give, without shifting the list once per line. Each entry's Key must be
    // Cp932SortKey of its Line.
    void AddMany(std::vector<LineEntry> entries);

    // The index of the last line whose name (LineName) equals `name` byte for byte, or -1.
    int LastIndexOfName(std::string_view name) const;
    bool ContainsName(std::string_view name) const;

    // Same lines in the same order.
    bool operator==(const TLineList& other) const;

private:
    size_t LowerBound(std::string_view key) const;
    void IndexName(const EntryPtr& entry);
    void UnindexName(const EntryPtr& entry);
    void RefreshNames() const;

    std::vector<EntryPtr> FEntries;
    // Name (a view into the entry's own line) -> the entry. A name occurs once unless the
    // lines were not checked; the list does not rely on it.
    // After a bulk add it is rebuilt on first use, so a load pays for it only when edited.
    mutable std::unordered_multimap<std::string_view, const LineEntry*> FNames;
    mutable bool FNamesStale = false;
};
