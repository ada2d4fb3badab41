// The name search with its resume position, the duplicate scan and the file stem.
#include "LibraryTestSupport.h"

namespace
{

class SearchTest : public LibraryTest
{
protected:
    // The names FindNextByName selects until it answers false.
    std::vector<std::string> Hits()
    {
        std::vector<std::string> hits;
        while (Lib->FindNextByName() && hits.size() < 20)
            hits.push_back(std::to_string(Lib->CurrentFile()) + ":" + Lib->CurrentMachine().Name);
        return hits;
    }
};

TEST_F(SearchTest, FindsTheTextInAnyLetterCaseAcrossFilesThenStartsAgain)
{
    LoadNames("a.csv", {"CR1", "abc", "xcRx"});
    LoadNames("b.csv", {"ACR", Sj("ｃｒ全角"), "cr"});
    Lib->SetSearchText("cr");
    std::vector<std::string> all = {"0:CR1", "0:xcRx", "1:ACR", "1:cr"};
    EXPECT_EQ(Hits(), all);
    // After the miss the next search starts at the top again.
    EXPECT_EQ(Hits(), all);
}

TEST_F(SearchTest, NewSearchTextRestartsAtTheTop)
{
    LoadNames("a.csv", {"CR1", "CR2", "XR"});
    Lib->SetSearchText("CR");
    ASSERT_TRUE(Lib->FindNextByName());
    ASSERT_TRUE(Lib->FindNextByName());
    EXPECT_EQ(Lib->CurrentMachine().Name, "CR2");
    Lib->SetSearchText("R");
    ASSERT_TRUE(Lib->FindNextByName());
    EXPECT_EQ(Lib->CurrentMachine().Name, "CR1");
    Lib->SetSearchText("");
    EXPECT_FALSE(Lib->FindNextByName());
}

TEST_F(SearchTest, FullWidthLettersAreUpperCasedToo)
{
    LoadNames("a.csv", {Sj("ＣＲ花火")});
    Lib->SetSearchText(Sj("ｃｒ"));
    EXPECT_TRUE(Lib->FindNextByName());
}

TEST_F(SearchTest, NeverMatchesFromTheSecondByteOfACharacter)
{
    // "＝Ａ" is 81 81 82 60: the bytes 81 82 in its middle spell "≠".
    LoadNames("a.csv", {Sj("＝Ａ"), Sj("表示")});
    Lib->SetSearchText(Sj("≠"));
    EXPECT_FALSE(Lib->FindNextByName());
    // "表" ends in 5C, the byte of "\".
    Lib->SetSearchText("\\");
    EXPECT_FALSE(Lib->FindNextByName());
    Lib->SetSearchText(Sj("Ａ"));
    EXPECT_TRUE(Lib->FindNextByName());
}

// Files of names, and the list the duplicate scan gives.
struct DuplicateCase {
    std::vector<std::vector<std::string>> Files;
    std::vector<std::string> Found;
};

class DuplicateTest : public SearchTest, public testing::WithParamInterface<DuplicateCase>
{
};

TEST_P(DuplicateTest, ListsEveryPairAcrossFiles)
{
    const DuplicateCase& c = GetParam();
    for (size_t f = 0; f < c.Files.size(); ++f)
        LoadNames(std::to_string(f) + ".csv", c.Files[f]);
    std::vector<std::string> list;
    EXPECT_EQ(Lib->FindDuplicateNames(list), !c.Found.empty());
    EXPECT_EQ(list, c.Found);
}

INSTANTIATE_TEST_SUITE_P(Files, DuplicateTest,
                         testing::Values(DuplicateCase{{{"X", "Y"}, {"X"}}, {"X"}},
                                         DuplicateCase{{{"X"}, {"X"}, {"X"}}, {"X", "X", "X"}},
                                         // letter case ignored; file 0's spelling is listed
                                         DuplicateCase{{{"abc"}, {"ABC"}}, {"abc"}},
                                         // each (earlier, later) pair appends the earlier name
                                         DuplicateCase{{{"b", "Q"}, {"B"}, {"Q", "b"}},
                                                       {"b", "b", "Q", "B"}},
                                         DuplicateCase{{{"A"}, {"B"}}, {}}));

TEST_F(SearchTest, NamesRepeatedInOneFileAreNotDuplicates)
{
    Load("0.csv", MachineLine("X") + "\n" + MachineLine("x", 1, "99.9") + "\n");
    LoadNames("1.csv", {"Y"});
    std::vector<std::string> list;
    EXPECT_FALSE(Lib->FindDuplicateNames(list));
    // A later file bearing the name twice (in two letter cases) makes two pairs.
    Lib->SelectFile(1);
    Lib->PasteMachines(MachineLine("x") + "\n" + MachineLine("X", 1, "99.9") + "\n");
    EXPECT_TRUE(Lib->FindDuplicateNames(list));
    EXPECT_EQ(list, (std::vector<std::string>{"X", "X", "x", "x"}));
}

struct StemCase {
    const char* Path;
    const char* Stem;
};

class FileStemTest : public testing::TestWithParam<StemCase>
{
};

TEST_P(FileStemTest, CutsFolderAndExtension)
{
    EXPECT_EQ(TPFile::FileStem(Sj(GetParam().Path)), Sj(GetParam().Stem));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileStemTest,
    testing::Values(StemCase{"C:\\data\\hall.csv", "hall"}, StemCase{"C:\\data\\hall", "hall"},
                    StemCase{"C:\\data\\a.b.txt", "a.b"}, StemCase{"C:hall.csv", "hall"},
                    StemCase{"/home/u/machines/hall.csv", "hall"}, StemCase{"hall", "hall"},
                    // the trail byte of 表 is not a folder separator
                    StemCase{"C:\\data\\表.csv", "表"}, StemCase{"/data/表示機.txt", "表示機"},
                    StemCase{"C:\\data.d\\hall", "hall"}));

} // namespace
