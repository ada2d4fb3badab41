// The sorted line list: order, lines equal ignoring letter case, bulk adds, the name index.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/LineList.h"
#include "platform/Cp932.h"

namespace
{

std::vector<std::string> SomeLines()
{
    return {Sj("ぱちんこ,1"), "beta,2",  "Alpha,3", Sj("アルファ,4"), "alpha,5", "ALPHA,3",
            Sj("ｱﾙﾌｧ,6"),     "gamma,7", "Beta,2",  Sj("漢字,8"),     "alpha,5", "b,1"};
}

TEST(LineListTest, KeepsLinesInCollationOrder)
{
    TLineList list;
    for (const std::string& line : SomeLines())
        list.Add(line);
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LT(Cp932CompareLines(list[i - 1], list[i]), 0) << i;
}

TEST(LineListTest, LinesEqualIgnoringCaseCountAsOne)
{
    TLineList list;
    EXPECT_EQ(list.Add("Alpha,3"), 0);
    EXPECT_EQ(list.Add("ALPHA,3"), -1);
    EXPECT_EQ(list.Add("alpha,3"), -1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], "Alpha,3");
    // Width and kana differences keep lines apart.
    EXPECT_GE(list.Add(Sj("Ａｌｐｈａ,3")), 0);
    EXPECT_GE(list.Add(Sj("あ,1")), 0);
    EXPECT_GE(list.Add(Sj("ア,1")), 0);
    EXPECT_GE(list.Add(Sj("ｱ,1")), 0);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.IndexOf("aLPHA,3"), list.IndexOf("Alpha,3"));
    EXPECT_EQ(list.IndexOf("Alpha,4"), -1);
}

TEST(LineListTest, AddManyGivesWhatAddingOneByOneGives)
{
    std::vector<std::string> lines = SomeLines();
    TLineList one;
    TLineList many;
    one.Add("beta,9");
    many.Add("beta,9");
    for (const std::string& line : lines)
        one.Add(line);
    std::vector<LineEntry> entries;
    for (const std::string& line : lines)
        entries.push_back({line, Cp932SortKey(line)});
    many.AddMany(std::move(entries));
    EXPECT_EQ(many.Lines(), one.Lines());
    EXPECT_EQ(many, one);
    for (const std::string& line : one)
        EXPECT_EQ(many.LastIndexOfName(line.substr(0, line.find(','))),
                  one.LastIndexOfName(line.substr(0, line.find(','))));
}

TEST(LineListTest, NameIndexFollowsTheLinesAsTheyMove)
{
    TLineList list;
    list.Add("m,1");
    list.Add("n,1");
    EXPECT_EQ(list.LastIndexOfName("n"), 1);
    list.Add("a,1"); // shifts both
    EXPECT_EQ(list.LastIndexOfName("m"), 1);
    EXPECT_EQ(list.LastIndexOfName("n"), 2);
    EXPECT_EQ(list.LastIndexOfName("N"), -1);
    list.Delete(0);
    EXPECT_EQ(list.LastIndexOfName("a"), -1);
    EXPECT_EQ(list.LastIndexOfName("n"), 1);
    // The list itself allows a name twice; the last line bearing it is found.
    list.Add("n,0");
    EXPECT_EQ(list.LastIndexOfName("n"), 2);
    list.Delete(2);
    EXPECT_EQ(list.LastIndexOfName("n"), 1);
}

TEST(LineListTest, ReplaceRestoresTheOrder)
{
    TLineList list;
    for (const char* line : {"b,1", "d,1", "f,1"})
        list.Add(line);
    EXPECT_EQ(list.Replace(0, "z,1"), 2);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"d,1", "f,1", "z,1"}));
    EXPECT_EQ(list.LastIndexOfName("z"), 2);
    EXPECT_EQ(list.LastIndexOfName("b"), -1);
    // Same key, other letter case: the line stays in its place with its new text.
    EXPECT_EQ(list.Replace(1, "F,1"), 1);
    EXPECT_EQ(list[1], "F,1");
    EXPECT_EQ(list.LastIndexOfName("F"), 1);
    EXPECT_EQ(list.LastIndexOfName("f"), -1);
    // A line equal to another line ignoring case merges into it.
    EXPECT_EQ(list.Replace(0, "Z,1"), -1);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"F,1", "z,1"}));
}

} // namespace
