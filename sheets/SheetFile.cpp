/*
 * Turns TOML text into Sheet objects that have passed the model's rules, and Sheets back into TOML
 * text. Reading first parses the whole text; if the syntax fails, the text is cut at its
 * [[machine]] headers and the blocks are parsed one by one. A fresh TMachineReader fills one Sheet
 * per machine and records where its parts lie, so that the issues ValidateSheet returns by place
 * can be given a line and column. Sound machines are then kept, unsound ones leave only their
 * name, and a name already taken is reported. Writing needs nothing from that source record: it
 * builds the text from the Sheets alone.
 */
#include "sheets/SheetFile.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include <toml++/toml.h>

#include "platform/FileIo.h"

namespace
{

// Lines and columns count from 1, as the TOML library gives them; 0 stands for no position, which
// FormatSheetProblem leaves out of its text.
struct SourcePos {
    int Line = 0;
    int Column = 0;
};

// Where an element of a machine and its keys lie in the file.
struct ElementSource {
    SourcePos At;
    // Keyed the way Resolve looks them up: a plain key as "odds", a ceiling's part as
    // "ceiling.counts", a list item as "prizes#2" and an item's own key as "prizes.odds#2". The
    // number is the item's index from 0.
    std::map<std::string, SourcePos> Keys;
};

// Runs parallel to the Sheet being read: States[i] belongs to sheet.States[i], Tables[t] to
// sheet.Tables[t] and Rows[t][r] to row r of table t. A SheetPlace carries these same indexes, so
// an entry added to one side without the other would send messages to the wrong line.
struct MachineSource {
    ElementSource Machine;
    std::vector<ElementSource> States;
    std::vector<ElementSource> Tables;
    std::vector<std::vector<ElementSource>> Rows;
};

// One string per place, for use in the set of bad places. The share of row 2 in table 1 becomes
// "3:-1:1:2:share", with -1 for the state it has none of. Suppressed takes this format apart
// again, so the two must change together.
std::string PlaceKey(const SheetPlace& place)
{
    return std::to_string(static_cast<int>(place.Of)) + ":" + std::to_string(place.State) + ":" +
           std::to_string(place.Table) + ":" + std::to_string(place.Row) + ":" + place.Key;
}

// File order: the line decides, and the column only within one line, as for keys inside an inline
// table.
bool Before(const SourcePos& a, const SourcePos& b)
{
    return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
}

// Reads one [[machine]] table into a Sheet, keeping the places of its parts. Problems of type
// and presence are its own; the rules of the model come from ValidateSheet, and a rule is not
// reported again for a key already reported here.
class TMachineReader
{
public:
    TMachineReader(int lineOffset, std::vector<SheetFileProblem>& problems)
        : FLineOffset(lineOffset), FProblems(problems)
    {
    }

    // True when the machine is sound. `namePos` is where its name lies, for the check of
    // names repeated in the file.
    bool Read(const toml::table& table, Sheet& sheet, SourcePos& namePos)
    {
        // The machine is filled as far as it can be, and the rules run even after reading
        // problems, so that one pass reports as much as possible. Rules at a place already marked
        // bad are skipped, since the value there is only a leftover default.
        FSource.Machine.At = PosOf(table.source());
        ReadMachine(table, sheet);
        namePos =
            FSource.Machine.Keys.count("name") ? FSource.Machine.Keys["name"] : FSource.Machine.At;
        // Unknown keys count here too, so a misspelt optional key refuses the machine instead of
        // being silently ignored.
        bool sound = FProblemCount == 0;
        for (const SheetIssue& issue : ValidateSheet(sheet)) {
            if (Suppressed(issue.Place))
                continue;
            Report(Resolve(issue.Place), issue.Message);
            sound = false;
        }
        // The cycle's issues are asked for only once the machine is sound. They go straight into
        // the list as warnings, past Report, so they don't raise the problem count and the machine
        // still loads.
        if (sound)
            for (const SheetIssue& issue : SheetCycleIssues(sheet, true)) {
                const SourcePos pos = Resolve(issue.Place);
                FProblems.push_back({pos.Line, pos.Column, issue.Message, true});
            }
        return sound;
    }

private:
    SourcePos PosOf(const toml::source_region& region) const
    {
        return {static_cast<int>(region.begin.line) + FLineOffset,
                static_cast<int>(region.begin.column)};
    }

    // Counts as an error of this machine. The shared list can't serve for that, because it also
    // holds problems of earlier machines.
    void Report(SourcePos pos, const std::string& message)
    {
        FProblems.push_back({pos.Line, pos.Column, message});
        ++FProblemCount;
    }

    // Reports and also marks the place, so that a rule about the same key doesn't give a second
    // message for one mistake. Use Report alone when no key of the model is concerned, as Unknown
    // does.
    void Bad(const SheetPlace& place, SourcePos pos, const std::string& message)
    {
        FBad.insert(PlaceKey(place));
        Report(pos, message);
    }

    // An exact match of place and key is enough in most cases; the sum of a table's shares is the
    // exception, because it is an issue of the table but is spoiled by a bad share in one of its
    // rows.
    bool Suppressed(const SheetPlace& place) const
    {
        if (FBad.count(PlaceKey(place)))
            return true;
        // A share sum is not reported when a share of the table was not a number.
        if (place.Of == SheetPlace::Kind::Table && place.Key == "share")
            for (const std::string& key : FBad)
                if (key.rfind("3:-1:" + std::to_string(place.Table) + ":", 0) == 0 &&
                    key.size() > 6 && key.compare(key.size() - 6, 6, ":share") == 0)
                    return true;
        return false;
    }

    // Finds the narrowest known position for a place. An index outside the recorded elements falls
    // back to the machine itself, and a key that isn't in the file, such as a missing one, falls
    // back to the start of its element, so a message gets some position in either case.
    SourcePos Resolve(const SheetPlace& place)
    {
        const ElementSource* element = &FSource.Machine;
        switch (place.Of) {
        case SheetPlace::Kind::Machine:
            break;
        case SheetPlace::Kind::State:
            if (place.State >= 0 && static_cast<size_t>(place.State) < FSource.States.size())
                element = &FSource.States[static_cast<size_t>(place.State)];
            break;
        case SheetPlace::Kind::Table:
            if (place.Table >= 0 && static_cast<size_t>(place.Table) < FSource.Tables.size())
                element = &FSource.Tables[static_cast<size_t>(place.Table)];
            break;
        case SheetPlace::Kind::Row:
            if (place.Table >= 0 && static_cast<size_t>(place.Table) < FSource.Rows.size() &&
                place.Row >= 0 &&
                static_cast<size_t>(place.Row) <
                    FSource.Rows[static_cast<size_t>(place.Table)].size())
                element =
                    &FSource.Rows[static_cast<size_t>(place.Table)][static_cast<size_t>(place.Row)];
            break;
        }
        // A prize's or a move's key: "prizes.odds#2", then the item, then the list.
        if (place.Of == SheetPlace::Kind::State && place.Row >= 0) {
            const std::string list = place.Key.substr(0, place.Key.find('.'));
            // For an issue on "prizes.odds" of row 2 the names tried are "prizes.odds#2",
            // "prizes#2" and "prizes": the value, the item that lacks it, or the whole list.
            for (const std::string& name : {place.Key + "#" + std::to_string(place.Row),
                                            list + "#" + std::to_string(place.Row), list}) {
                auto key = element->Keys.find(name);
                if (key != element->Keys.end())
                    return key->second;
            }
        }
        auto key = element->Keys.find(place.Key);
        return key != element->Keys.end() ? key->second : element->At;
    }

    // Typed values. Each returns false (and reports) when the node has another type.
    bool GetString(const toml::node& node, const SheetPlace& place, std::string& out)
    {
        if (auto value = node.as_string()) {
            out = value->get();
            return true;
        }
        Bad(place, PosOf(node.source()), place.Key + " は文字列で指定します");
        return false;
    }

    // TOML integers have 64 bits, the model's 32. A plain cast could wrap a huge value into a
    // valid one: 4294967297 would become 1. Clamped, it becomes 2147483647 instead.
    bool GetInteger(const toml::node& node, const SheetPlace& place, int32_t& out)
    {
        if (auto value = node.as_integer()) {
            // Far out of range stays out of range, for the range's own message.
            const int64_t v = value->get();
            out = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
            return true;
        }
        Bad(place, PosOf(node.source()), place.Key + " は整数で指定します");
        return false;
    }

    // Accepts an integer as well, since TOML keeps the two types apart: `odds = 319` is an integer
    // there and would otherwise be refused where 319.0 is accepted.
    bool GetNumber(const toml::node& node, const SheetPlace& place, double& out)
    {
        if (auto value = node.as_floating_point()) {
            out = value->get();
            return true;
        }
        if (auto value = node.as_integer()) {
            out = static_cast<double>(value->get());
            return true;
        }
        Bad(place, PosOf(node.source()), place.Key + " は数で指定します");
        return false;
    }

    bool GetBool(const toml::node& node, const SheetPlace& place, bool& out)
    {
        if (auto value = node.as_boolean()) {
            out = value->get();
            return true;
        }
        Bad(place, PosOf(node.source()), place.Key + " は true か false で指定します");
        return false;
    }

    // Goes through Report and not Bad: the key belongs to no place of the model, so there is no
    // rule to hold back. The position is that of the key, not of its value.
    void Unknown(const toml::key& key, const toml::node& node)
    {
        (void)node;
        Report(PosOf(key.source()), "不明なキー '" + std::string(key.str()) + "' です");
    }

    // Marks the place as bad as well, so that the default left in the field doesn't bring a rule's
    // message on top of this one. `at` is the start of the element, because the key itself has no
    // position.
    void Missing(const SheetPlace& place, SourcePos at)
    {
        Bad(place, at, place.Key + " がありません");
    }

    void ReadMachine(const toml::table& table, Sheet& sheet)
    {
        ElementSource& source = FSource.Machine;
        // The two sub-tables are only remembered in the loop and read after it, states before
        // tables, whatever order the library hands out the keys in. The pointers lead into the
        // parsed document, which ParseChunk keeps alive until the machine has been read.
        const toml::table* states = nullptr;
        const toml::table* tables = nullptr;
        for (auto&& [key, node] : table) {
            const std::string name(key.str());
            SheetPlace place{SheetPlace::Kind::Machine, -1, -1, -1, name};
            source.Keys[name] = PosOf(node.source());
            if (name == "name")
                GetString(node, place, sheet.Name);
            else if (name == "heso_prize")
                GetInteger(node, place, sheet.HesoPrize);
            else if (name == "support_net")
                GetNumber(node, place, sheet.SupportNet);
            else if (name == "support_seconds")
                GetNumber(node, place, sheet.SupportSeconds);
            else if (name == "base")
                GetString(node, place, sheet.Base);
            else if (name == "day_cap") {
                // Read into a local first, so that the optional stays empty when the value has the
                // wrong type. The optional keys of a state are read in the same way.
                int32_t cap = 0;
                if (GetInteger(node, place, cap))
                    sheet.DayCap = cap;
            } else if (name == "states") {
                if (!(states = node.as_table()))
                    Bad(place, PosOf(node.source()), "states は表で指定します");
            } else if (name == "tables") {
                if (!(tables = node.as_table()))
                    Bad(place, PosOf(node.source()), "tables は表で指定します");
            } else
                Unknown(key, node);
        }
        // Of the machine's own keys only the name is required here. Another absent key leaves its
        // field as the Sheet started out, and it is left to the rules to judge that.
        if (!table.contains("name"))
            Missing({SheetPlace::Kind::Machine, -1, -1, -1, "name"}, source.At);
        if (states)
            ReadStates(*states, sheet);
        if (tables)
            ReadTables(*tables, sheet);
    }

    // Entries of a TOML table in file order (the library keeps them sorted by key).
    template <typename Visit> void InFileOrder(const toml::table& table, Visit visit)
    {
        std::vector<std::pair<const toml::key*, const toml::node*>> entries;
        for (auto&& [key, node] : table)
            entries.emplace_back(&key, &node);
        auto posOf = [this](const std::pair<const toml::key*, const toml::node*>& entry) {
            return PosOf(entry.first->source());
        };
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const auto& a, const auto& b) { return Before(posOf(a), posOf(b)); });
        for (auto& [key, node] : entries)
            visit(*key, *node);
    }

    // The state and its source are pushed before the value is looked at, even if it turns out not
    // to be a table. That keeps both lists the same length and lets Resolve find the state's line
    // for later issues.
    void ReadStates(const toml::table& states, Sheet& sheet)
    {
        InFileOrder(states, [&](const toml::key& key, const toml::node& node) {
            const int index = static_cast<int>(sheet.States.size());
            SheetState state;
            state.Name = std::string(key.str());
            ElementSource source;
            source.At = PosOf(key.source());
            const toml::table* table = node.as_table();
            sheet.States.push_back(state);
            FSource.States.push_back(source);
            if (!table) {
                Bad({SheetPlace::Kind::State, index, -1, -1, "odds"}, source.At,
                    "状態 '" + state.Name + "' は表で指定します");
                // Bad has marked odds; the table key is marked by hand, without a second message.
                // Both required keys are then known to be bad, and one wrong state gives one
                // message for them instead of three.
                FBad.insert(PlaceKey({SheetPlace::Kind::State, index, -1, -1, "table"}));
                return;
            }
            // The two references stay valid during the call because ReadState adds nothing to
            // either list of states.
            ReadState(*table, index, sheet.States.back(), FSource.States.back());
        });
    }

    // Goes through the keys in the library's order, not the file's. That does no harm to the
    // report, as ParseSheetText sorts the problems by position at the end.
    void ReadState(const toml::table& table, int index, SheetState& state, ElementSource& source)
    {
        auto place = [index](const std::string& key) {
            return SheetPlace{SheetPlace::Kind::State, index, -1, -1, key};
        };
        for (auto&& [key, node] : table) {
            const std::string name(key.str());
            source.Keys[name] = PosOf(node.source());
            if (name == "odds")
                GetNumber(node, place(name), state.Odds);
            else if (name == "table")
                GetString(node, place(name), state.Table);
            else if (name == "support")
                GetBool(node, place(name), state.Support);
            else if (name == "spins") {
                int32_t spins = 0;
                if (GetInteger(node, place(name), spins))
                    state.Spins = spins;
            } else if (name == "after")
                GetString(node, place(name), state.After);
            else if (name == "ceiling")
                ReadCeiling(node, place(name), state, source);
            else if (name == "support_net") {
                double net = 0;
                if (GetNumber(node, place(name), net))
                    state.SupportNet = net;
            } else if (name == "seconds") {
                double seconds = 0;
                if (GetNumber(node, place(name), seconds))
                    state.Seconds = seconds;
            } else if (name == "looks_like")
                GetString(node, place(name), state.LooksLike);
            else if (name == "prizes")
                ReadItems(node, index, name, source, [&](const toml::table& item, int row) {
                    ReadPrize(item, index, row, state, source);
                });
            else if (name == "moves")
                ReadItems(node, index, name, source, [&](const toml::table& item, int row) {
                    ReadMove(item, index, row, state, source);
                });
            else
                Unknown(key, node);
        }
        for (const char* required : {"odds", "table"})
            if (!table.contains(required))
                Missing(place(required), source.At);
    }

    // Collects the ceiling in a local and hands it to the state only if all of it could be read. A
    // half-read ceiling would otherwise be judged by the rules with default values, and its place
    // is marked bad so that its absence isn't reported either.
    void ReadCeiling(const toml::node& node, const SheetPlace& place, SheetState& state,
                     ElementSource& source)
    {
        const toml::table* table = node.as_table();
        if (!table) {
            Bad(place, PosOf(node.source()),
                "ceiling は { spins = 回数, to = \"状態\" } で指定します");
            return;
        }
        SheetCeiling ceiling;
        bool sound = true;
        SheetPlace counts = place;
        counts.Key = "ceiling.counts";
        SheetPlace once = place;
        once.Key = "ceiling.once";
        for (auto&& [key, value] : *table) {
            const std::string name(key.str());
            // The getter stands before `&& sound` on purpose: the other way round, the first
            // failure would stop the later calls and hide their messages.
            if (name == "spins")
                sound = GetInteger(value, place, ceiling.Spins) && sound;
            else if (name == "to")
                sound = GetString(value, place, ceiling.To) && sound;
            else if (name == "counts") {
                source.Keys["ceiling.counts"] = PosOf(value.source());
                // emplace makes the list present before it is filled, so `counts = []` stays
                // different from a ceiling without counts. CeilingText keeps the same difference
                // when writing.
                sound = ReadNames(value, counts, ceiling.Counts.emplace()) && sound;
            } else if (name == "once") {
                source.Keys["ceiling.once"] = PosOf(value.source());
                sound = GetBool(value, once, ceiling.Once) && sound;
            } else {
                Unknown(key, value);
                sound = false;
            }
        }
        if (!table->contains("spins") || !table->contains("to")) {
            Bad(place, PosOf(node.source()), "ceiling には spins と to が必要です");
            sound = false;
        }
        if (sound)
            state.Ceiling = ceiling;
        else
            FBad.insert(PlaceKey(place));
    }

    // A list of state names.
    bool ReadNames(const toml::node& node, const SheetPlace& place, std::vector<std::string>& out)
    {
        const toml::array* list = node.as_array();
        if (!list) {
            Bad(place, PosOf(node.source()), "counts は状態名の並び [\"normal\", …] で指定します");
            return false;
        }
        for (const toml::node& item : *list) {
            std::string name;
            if (!GetString(item, place, name))
                return false;
            out.push_back(name);
        }
        return true;
    }

    // prizes = [ { … }, … ] and moves = [ { … }, … ]: each item read by `read`.
    template <typename Read>
    void ReadItems(const toml::node& node, int state, const std::string& list,
                   ElementSource& source, Read read)
    {
        const toml::array* items = node.as_array();
        const SheetPlace place{SheetPlace::Kind::State, state, -1, -1, list};
        if (!items) {
            Bad(place, PosOf(node.source()), list + " は { … } の並びで指定します");
            return;
        }
        // Items of the wrong type are counted too, so the row stays the item's index in the file
        // and agrees with the keys recorded as "prizes#0", "prizes#1" and so on.
        int row = 0;
        for (const toml::node& item : *items) {
            source.Keys[list + "#" + std::to_string(row)] = PosOf(item.source());
            if (const toml::table* table = item.as_table())
                read(*table, row);
            else {
                const SheetPlace itemPlace{SheetPlace::Kind::State, state, -1, row, list + ".odds"};
                Bad(itemPlace, PosOf(item.source()), list + " の要素は { … } で指定します");
                // The same code serves prizes and moves, so both second keys are marked, balls and
                // to. The one that the list doesn't have simply matches no issue.
                for (const char* key : {".balls", ".to"})
                    FBad.insert(PlaceKey({SheetPlace::Kind::State, state, -1, row, list + key}));
            }
            ++row;
        }
    }

    void ReadPrize(const toml::table& table, int state, int row, SheetState& out,
                   ElementSource& source)
    {
        SheetPrize prize;
        auto place = [&](const std::string& key) {
            return SheetPlace{SheetPlace::Kind::State, state, -1, row, "prizes." + key};
        };
        for (auto&& [key, node] : table) {
            const std::string name(key.str());
            source.Keys["prizes." + name + "#" + std::to_string(row)] = PosOf(node.source());
            if (name == "odds")
                GetNumber(node, place(name), prize.Odds);
            else if (name == "balls")
                GetInteger(node, place(name), prize.Balls);
            else
                Unknown(key, node);
        }
        for (const char* required : {"odds", "balls"})
            if (!table.contains(required))
                Bad(place(required), PosOf(table.source()),
                    std::string("prizes の ") + required + " がありません");
        // Places the prize at its row in the file instead of appending it. If item 1 of three was
        // not a table, the list still gets 3 entries, with a default one at index 1 whose keys
        // ReadItems has marked bad; appending would shift item 2 to index 1 and its messages to
        // the wrong line.
        out.Prizes.resize(static_cast<size_t>(row) + 1);
        out.Prizes[static_cast<size_t>(row)] = prize;
    }

    // Works as ReadPrize does, including the fixed row. Only odds and to are required; from and
    // resets keep the values a SheetMove starts with when they are left out.
    void ReadMove(const toml::table& table, int state, int row, SheetState& out,
                  ElementSource& source)
    {
        SheetMove move;
        auto place = [&](const std::string& key) {
            return SheetPlace{SheetPlace::Kind::State, state, -1, row, "moves." + key};
        };
        for (auto&& [key, node] : table) {
            const std::string name(key.str());
            source.Keys["moves." + name + "#" + std::to_string(row)] = PosOf(node.source());
            if (name == "odds")
                GetNumber(node, place(name), move.Odds);
            else if (name == "to")
                GetString(node, place(name), move.To);
            else if (name == "from")
                GetInteger(node, place(name), move.From);
            else if (name == "resets")
                GetBool(node, place(name), move.Resets);
            else
                Unknown(key, node);
        }
        for (const char* required : {"odds", "to"})
            if (!table.contains(required))
                Bad(place(required), PosOf(table.source()),
                    std::string("moves の ") + required + " がありません");
        out.Moves.resize(static_cast<size_t>(row) + 1);
        out.Moves[static_cast<size_t>(row)] = move;
    }

    void ReadTables(const toml::table& tables, Sheet& sheet)
    {
        InFileOrder(tables, [&](const toml::key& key, const toml::node& node) {
            const int index = static_cast<int>(sheet.Tables.size());
            SheetTable table;
            table.Name = std::string(key.str());
            ElementSource source;
            source.At = PosOf(key.source());
            sheet.Tables.push_back(table);
            FSource.Tables.push_back(source);
            // Added even when the value turns out not to be an array, so that Rows keeps one entry
            // per table and its index stays the table's index.
            FSource.Rows.emplace_back();
            const toml::array* rows = node.as_array();
            if (!rows) {
                Bad({SheetPlace::Kind::Table, index, -1, -1, ""}, source.At,
                    "出玉テーブル '" + table.Name + "' は [[machine.tables." + table.Name +
                        "]] の並びで指定します");
                return;
            }
            for (const toml::node& rowNode : *rows) {
                const int rowIndex = static_cast<int>(sheet.Tables.back().Rows.size());
                // The row is added before its type is checked, as with states, so a bad row still
                // takes its number and the rows after it keep theirs.
                sheet.Tables.back().Rows.emplace_back();
                ElementSource rowSource;
                rowSource.At = PosOf(rowNode.source());
                FSource.Rows.back().push_back(rowSource);
                const toml::table* row = rowNode.as_table();
                if (!row) {
                    // A row that isn't a table gets one message; share is marked by it and to by
                    // the line below. The mark on share also holds back the message about the sum
                    // of the table's shares.
                    Bad({SheetPlace::Kind::Row, -1, index, rowIndex, "share"}, rowSource.At,
                        "出玉テーブルの行は表で指定します");
                    FBad.insert(PlaceKey({SheetPlace::Kind::Row, -1, index, rowIndex, "to"}));
                    continue;
                }
                ReadRow(*row, index, rowIndex, sheet.Tables.back().Rows.back(),
                        FSource.Rows.back().back());
            }
        });
    }

    void ReadRow(const toml::table& table, int tableIndex, int rowIndex, SheetRow& row,
                 ElementSource& source)
    {
        auto place = [=](const std::string& key) {
            return SheetPlace{SheetPlace::Kind::Row, -1, tableIndex, rowIndex, key};
        };
        for (auto&& [key, node] : table) {
            const std::string name(key.str());
            source.Keys[name] = PosOf(node.source());
            if (name == "share")
                GetNumber(node, place(name), row.Share);
            else if (name == "balls")
                GetInteger(node, place(name), row.Balls);
            else if (name == "to")
                GetString(node, place(name), row.To);
            else
                Unknown(key, node);
        }
        // All three keys are required: a row without balls or without a target is a mistake in the
        // file, not a zero or an empty name.
        for (const char* required : {"share", "balls", "to"})
            if (!table.contains(required))
                Missing(place(required), source.At);
    }

    int FLineOffset;
    std::vector<SheetFileProblem>& FProblems;
    // Errors of this machine only; warnings about the cycle are not counted.
    int FProblemCount = 0;
    MachineSource FSource;
    // PlaceKey strings of places already reported, or covered by a message about a larger part.
    // Rules at these places stay silent.
    std::set<std::string> FBad;
};

// What one [[machine]] left behind, before names are compared across the file. NamePos is the
// place of the name's value, for the message about a repeated name; Line is where the machine
// starts.
struct LoadedMachine {
    Sheet Machine;
    SourcePos NamePos;
    int Line = 0;
    bool Sound = true; // false: left out for its problems; only its name is known
};

// Problems at this level, such as a stray key at the root or an item that isn't a table, belong to
// no machine. They are reported without making the machines around them unsound.
void ReadDocument(const toml::table& root, int lineOffset, std::vector<LoadedMachine>& machines,
                  std::vector<SheetFileProblem>& problems)
{
    auto posOf = [lineOffset](const toml::source_region& region) {
        return SourcePos{static_cast<int>(region.begin.line) + lineOffset,
                         static_cast<int>(region.begin.column)};
    };
    for (auto&& [key, node] : root) {
        const SourcePos at = posOf(key.source());
        if (key.str() != "machine") {
            problems.push_back(
                {at.Line, at.Column, "不明なキー '" + std::string(key.str()) + "' です"});
            continue;
        }
        const toml::array* list = node.as_array();
        if (!list) {
            problems.push_back({at.Line, at.Column, "machine は [[machine]] の並びで指定します"});
            continue;
        }
        for (const toml::node& item : *list) {
            const toml::table* table = item.as_table();
            if (!table) {
                const SourcePos itemAt = posOf(item.source());
                problems.push_back(
                    {itemAt.Line, itemAt.Column, "machine は [[machine]] の並びで指定します"});
                continue;
            }
            LoadedMachine loaded;
            loaded.Line = posOf(table->source()).Line;
            // One reader per machine: its problem count, source places and bad keys describe a
            // single machine and would spoil the verdict on the next.
            TMachineReader reader(lineOffset, problems);
            loaded.Sound = reader.Read(*table, loaded.Machine, loaded.NamePos);
            machines.push_back(std::move(loaded));
        }
    }
}

void ReportParseError(const toml::parse_error& error, int lineOffset,
                      std::vector<SheetFileProblem>& problems)
{
    problems.push_back(
        {static_cast<int>(error.source().begin.line) + lineOffset,
         static_cast<int>(error.source().begin.column),
         "TOML の書式が正しくありません（" + std::string(error.description()) + "）"});
}

// The result tells only whether the text is TOML. True can still come with problems and unsound
// machines; after false no machine has been added, because the parser throws before ReadDocument
// starts, and one syntax error has been appended.
bool ParseChunk(std::string_view text, int lineOffset, std::vector<LoadedMachine>& machines,
                std::vector<SheetFileProblem>& problems)
{
    try {
        toml::table root = toml::parse(text);
        ReadDocument(root, lineOffset, machines, problems);
        return true;
    } catch (const toml::parse_error& error) {
        ReportParseError(error, lineOffset, problems);
        return false;
    }
}

// Blanks, tabs, a trailing carriage return and a comment are dropped first, so "[[ machine ]] #
// first" counts as a header and files with Windows line ends work. Sub-tables such as
// "[[machine.tables.a]]" don't match.
bool IsMachineHeader(std::string_view line)
{
    std::string compact;
    for (char c : line) {
        if (c == '#')
            break;
        if (c != ' ' && c != '\t' && c != '\r')
            compact += c;
    }
    return compact == "[[machine]]";
}

// The name of a [[machine]] block that is not TOML: its own `name = "..."` line, read alone,
// before the block's first sub-table; empty when there is none that reads.
std::string BlockName(std::string_view block)
{
    size_t pos = 0;
    while (pos < block.size()) {
        size_t end = block.find('\n', pos);
        if (end == std::string_view::npos)
            end = block.size();
        const std::string_view line = block.substr(pos, end - pos);
        pos = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || IsMachineHeader(line))
            continue;
        // A line that opens with a bracket starts a sub-table, and a name key further down would
        // not be the machine's.
        if (line[first] == '[')
            break;
        // Only a cheap test of the first four letters, which "names = 1" would pass as well. The
        // lookup of the exact key after parsing decides, and such a line then yields nothing and
        // the search goes on.
        if (line.compare(first, 4, "name") != 0)
            continue;
        try {
            const toml::table one = toml::parse(line);
            if (const auto name = one["name"].value<std::string>())
                return *name;
        } catch (const toml::parse_error&) {
            // not this line
        }
    }
    return {};
}

// A block that is not TOML loads no machine; its name, where it reads, is kept as refused.
void ParseBlock(std::string_view block, int lineOffset, std::vector<LoadedMachine>& machines,
                std::vector<SheetFileProblem>& problems)
{
    if (ParseChunk(block, lineOffset, machines, problems))
        return;
    // Kept only for its name, so that IsRefusedSheet can tell a machine that is broken from one
    // that isn't in the file. Without a readable name there is nothing to look up, and only the
    // syntax error remains.
    LoadedMachine refused;
    refused.Machine.Name = BlockName(block);
    refused.Line = lineOffset + 1;
    refused.Sound = false;
    if (!refused.Machine.Name.empty())
        machines.push_back(std::move(refused));
}

// After a syntax error, each [[machine]] block is read on its own, so that one broken block
// does not cost the others.
void ParseByBlocks(std::string_view text, std::vector<LoadedMachine>& machines,
                   std::vector<SheetFileProblem>& problems)
{
    size_t blockStart = 0;
    int blockLine = 0; // lines before the block
    int line = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        // A header ends the block before it, so a block is handed over when the next one begins.
        // The test against blockStart matters for a header at the very start of the text, which
        // would otherwise close an empty block. Text before the first header forms a block of its
        // own.
        if (IsMachineHeader(text.substr(pos, end - pos)) && pos > blockStart) {
            ParseBlock(text.substr(blockStart, pos - blockStart), blockLine, machines, problems);
            blockStart = pos;
            blockLine = line;
        }
        ++line;
        pos = end + 1;
    }
    // The last block has no header after it to close it, so it is parsed here.
    if (blockStart < text.size())
        ParseBlock(text.substr(blockStart), blockLine, machines, problems);
}

// Whether a "#" outside every string starts a comment somewhere in the text.
bool ContainsComment(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '#')
            return true;
        if (c == '"' || c == '\'') {
            // Three quotes must be tested before one: read as single quotes, the opening of a
            // multi-line string would look like an empty string followed by a new one.
            const bool multi = text.compare(i, 3, std::string(3, c)) == 0;
            const std::string close = multi ? std::string(3, c) : std::string(1, c);
            i += close.size();
            while (i < text.size()) {
                // Only double-quoted strings have escapes. In "a\"#" the escaped quote is skipped
                // and the # stays inside the string; in a single-quoted string a backslash is an
                // ordinary character and must not hide the closing quote.
                if (c == '"' && text[i] == '\\') {
                    i += 2;
                    continue;
                }
                // A one-line string can't pass the end of its line, so an unclosed quote costs the
                // rest of that line and not the rest of the text.
                if (!multi && text[i] == '\n')
                    break;
                if (text.compare(i, close.size(), close) == 0) {
                    i += close.size();
                    break;
                }
                ++i;
            }
            continue;
        }
        ++i;
    }
    return false;
}

std::string QuotedString(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, so that the bytes of a UTF-8 character, 0x80 and above, are not below 0x20 as
    // negative values would be. They are copied unchanged, and Japanese names stay readable in the
    // file.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
                out += buffer;
            } else
                out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Keys of ASCII letters, digits, _ and - may stand bare; others are quoted, the empty one
// included. The quotes matter for a dot above all: a state called a.b, written bare in a header,
// would be read as a table b inside a table a.
std::string KeyText(const std::string& key)
{
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
    return bare ? key : QuotedString(key);
}

// An inline table on a single line, as ReadCeiling expects it. An absent counts list is left out,
// while an empty one is written as [], so both come back as they were.
std::string CeilingText(const SheetCeiling& ceiling)
{
    std::string text =
        "{ spins = " + std::to_string(ceiling.Spins) + ", to = " + QuotedString(ceiling.To);
    if (ceiling.Counts) {
        text += ", counts = [";
        for (size_t i = 0; i < ceiling.Counts->size(); ++i)
            text += (i ? ", " : "") + QuotedString((*ceiling.Counts)[i]);
        text += "]";
    }
    if (ceiling.Once)
        text += ", once = true";
    return text + " }";
}

std::string PrizesText(const std::vector<SheetPrize>& prizes)
{
    std::string text = "[";
    for (size_t i = 0; i < prizes.size(); ++i)
        text += std::string(i ? ", " : " ") + "{ odds = " + SheetNumberText(prizes[i].Odds) +
                ", balls = " + std::to_string(prizes[i].Balls) + " }";
    return text + " ]";
}

// from is left out at 0 and resets at false. For a move to survive being written and read,
// SheetMove must therefore start with just these values; a change of its defaults needs a change
// here.
std::string MovesText(const std::vector<SheetMove>& moves)
{
    std::string text = "[";
    for (size_t i = 0; i < moves.size(); ++i) {
        const SheetMove& move = moves[i];
        text += std::string(i ? ", " : " ") + "{ odds = " + SheetNumberText(move.Odds) +
                ", to = " + QuotedString(move.To);
        if (move.From != 0)
            text += ", from = " + std::to_string(move.From);
        if (move.Resets)
            text += ", resets = true";
        text += " }";
    }
    return text + " ]";
}

// A state's table: its keys in the order the reader documents them, optional ones only when set.
void WriteState(const SheetState& state, std::string& out)
{
    out += "\n[machine.states." + KeyText(state.Name) + "]\n";
    out += "odds = " + SheetNumberText(state.Odds) + "\n";
    out += "table = " + QuotedString(state.Table) + "\n";
    if (state.Support)
        out += "support = true\n";
    if (state.Spins)
        out += "spins = " + std::to_string(*state.Spins) + "\n";
    if (!state.After.empty())
        out += "after = " + QuotedString(state.After) + "\n";
    if (state.Ceiling)
        out += "ceiling = " + CeilingText(*state.Ceiling) + "\n";
    if (state.SupportNet)
        out += "support_net = " + SheetNumberText(*state.SupportNet) + "\n";
    if (state.Seconds)
        out += "seconds = " + SheetNumberText(*state.Seconds) + "\n";
    if (!state.Prizes.empty())
        out += "prizes = " + PrizesText(state.Prizes) + "\n";
    if (!state.Moves.empty())
        out += "moves = " + MovesText(state.Moves) + "\n";
    if (!state.LooksLike.empty())
        out += "looks_like = " + QuotedString(state.LooksLike) + "\n";
}

// Tables with rows get one [[...]] header per row, which is how TOML builds an array of tables.
// Those without rows are written first, and so come first when the text is read again.
void WriteTables(const std::vector<SheetTable>& tables, std::string& out)
{
    // A table without rows has no [[...]] header to carry it.
    bool emptyTables = false;
    for (const SheetTable& table : tables)
        if (table.Rows.empty()) {
            // The header is written once, ahead of the first empty table: TOML doesn't allow the
            // same table to be opened twice.
            if (!emptyTables)
                out += "\n[machine.tables]\n";
            emptyTables = true;
            out += KeyText(table.Name) + " = []\n";
        }
    for (const SheetTable& table : tables)
        for (const SheetRow& row : table.Rows) {
            out += "\n[[machine.tables." + KeyText(table.Name) + "]]\n";
            out += "share = " + SheetNumberText(row.Share) + "\n";
            out += "balls = " + std::to_string(row.Balls) + "\n";
            out += "to = " + QuotedString(row.To) + "\n";
        }
}

// The machine's own keys must come before its states and tables. In TOML a key belongs to the last
// header above it, so a day_cap written after a state would be read as a key of that state.
void WriteMachine(const Sheet& sheet, std::string& out)
{
    out += "[[machine]]\n";
    out += "name = " + QuotedString(sheet.Name) + "\n";
    out += "heso_prize = " + std::to_string(sheet.HesoPrize) + "\n";
    out += "support_net = " + SheetNumberText(sheet.SupportNet) + "\n";
    out += "support_seconds = " + SheetNumberText(sheet.SupportSeconds) + "\n";
    out += "base = " + QuotedString(sheet.Base) + "\n";
    if (sheet.DayCap)
        out += "day_cap = " + std::to_string(*sheet.DayCap) + "\n";
    for (const SheetState& state : sheet.States)
        WriteState(state, out);
    WriteTables(sheet.Tables, out);
}

} // namespace

SheetFileContents ParseSheetText(std::string_view text)
{
    SheetFileContents contents;
    std::vector<LoadedMachine> machines;
    // The failed attempt's syntax error is thrown away, since reading by blocks finds it again in
    // the block it belongs to, along with the problems of the other blocks.
    if (!ParseChunk(text, 0, machines, contents.Problems)) {
        contents.Problems.clear();
        machines.clear();
        ParseByBlocks(text, machines, contents.Problems);
    }
    // A name taken by an earlier machine of the file is refused.
    std::set<std::string> names;
    for (LoadedMachine& loaded : machines) {
        // Checked before the name is registered, so an unsound machine doesn't occupy its name: a
        // sound one further down with the same name still loads.
        if (!loaded.Sound) {
            if (!loaded.Machine.Name.empty())
                contents.RefusedNames.push_back(loaded.Machine.Name);
            continue;
        }
        // The first sound machine keeps the name. The later one gives an error at its name's value
        // but isn't added to the refused names, as the name itself can be found.
        if (!names.insert(loaded.Machine.Name).second) {
            contents.Problems.push_back(
                {loaded.NamePos.Line, loaded.NamePos.Column,
                 "機種名 '" + loaded.Machine.Name + "' はこのファイルに既にあります"});
            continue;
        }
        // Machines and MachineLines grow together: entry i of one describes entry i of the other,
        // which SheetMachineMessage relies on.
        contents.Machines.push_back(std::move(loaded.Machine));
        contents.MachineLines.push_back(loaded.Line);
    }
    // Repeated names are found after the machines' own problems, and keys are read out of file
    // order, so the list needs sorting. Being stable, the sort keeps messages for the same
    // position in the order they were made.
    std::stable_sort(contents.Problems.begin(), contents.Problems.end(),
                     [](const SheetFileProblem& a, const SheetFileProblem& b) {
                         return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
                     });
    contents.HasComments = ContainsComment(text);
    return contents;
}

SheetFileContents ReadSheetFile(const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        SheetFileContents contents;
        contents.Problems.push_back({0, 0, "ファイルを読めません"});
        contents.Opened = false;
        return contents;
    }
    return ParseSheetText(bytes);
}

std::string FormatSheetProblem(const std::string& file, const SheetFileProblem& problem)
{
    std::string text = file;
    if (problem.Line > 0) {
        text += ":" + std::to_string(problem.Line);
        if (problem.Column > 0)
            text += ":" + std::to_string(problem.Column);
    }
    return text + ": " + (problem.Warning ? "警告: " : "") + problem.Message;
}

// Built from the Sheets alone: comments and layout of a file they came from are not carried over.
// HasComments tells a caller beforehand that there is something to lose.
std::string WriteSheetText(const std::vector<Sheet>& machines)
{
    std::string out;
    for (size_t i = 0; i < machines.size(); ++i) {
        if (i > 0)
            out += "\n";
        WriteMachine(machines[i], out);
    }
    return out;
}

// Replaces the whole content with `machines`. A machine refused when the file was read is not
// among the loaded ones, so saving just those drops its block.
bool SaveSheetFile(const std::string& path, const std::vector<Sheet>& machines)
{
    return WriteFileAtomically(path, WriteSheetText(machines));
}

// Looks at the last five characters without regard to case, so "A.TOML" counts. The length test
// comes first because substr would throw on a start beyond what size minus 5 can express.
bool IsSheetFilePath(std::string_view path)
{
    if (path.size() < 5)
        return false;
    std::string tail(path.substr(path.size() - 5));
    // tolower takes an int and is undefined for negative values, which a plain char from a
    // non-ASCII path can have; hence the unsigned char.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".toml";
}

// The name must match exactly. The pointer leads into file.Machines and is good only as long as
// that vector isn't changed or destroyed; null means that no such machine was loaded.
const Sheet* FindSheet(const SheetFileContents& file, const std::string& name)
{
    for (const Sheet& sheet : file.Machines)
        if (sheet.Name == name)
            return &sheet;
    return nullptr;
}

// A name can be both loaded and refused, when an unsound machine and a sound one share it. The
// loaded one wins, and the name doesn't count as refused.
bool IsRefusedSheet(const SheetFileContents& file, const std::string& name)
{
    return !FindSheet(file, name) && std::find(file.RefusedNames.begin(), file.RefusedNames.end(),
                                               name) != file.RefusedNames.end();
}

// Warnings don't count, so a file whose only problems are about the cycle has no errors.
bool HasSheetErrors(const SheetFileContents& file)
{
    return std::any_of(file.Problems.begin(), file.Problems.end(),
                       [](const SheetFileProblem& problem) { return !problem.Warning; });
}

// Gives a message about a loaded machine the same form as a problem of the file, with the line
// where the machine starts and no column.
std::string SheetMachineMessage(const std::string& file, const SheetFileContents& contents,
                                const Sheet& sheet, const std::string& message)
{
    int line = 0;
    for (size_t i = 0; i < contents.Machines.size() && i < contents.MachineLines.size(); ++i)
        if (&contents.Machines[i] == &sheet || contents.Machines[i].Name == sheet.Name)
            line = contents.MachineLines[i];
    return FormatSheetProblem(file, {line, 0, "機種「" + sheet.Name + "」: " + message});
}
