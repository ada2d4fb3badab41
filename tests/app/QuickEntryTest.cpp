// Quick entry: the sheet built for each kind of machine, its problems named as the dialog labels
// its fields, and the maker's figures against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "app/HallTerms.h"
#include "app/QuickEntry.h"
#include "platform/ConvertError.h"

namespace
{

const SheetState& StateOf(const Sheet& sheet, int index)
{
    // An index of -1, which stands for a state the sheet does not have, becomes a huge size_t
    // here, so at() throws instead of reading outside the vector.
    return sheet.States.at(static_cast<size_t>(index));
}

const SheetTable& TableOf(const Sheet& sheet, const SheetState& state)
{
    return sheet.Tables.at(static_cast<size_t>(sheet.TableIndex(state.Table)));
}

// The machine of the issue: 1/319.7, 確変突入 50 %, ST 130 at 1/99.4, 時短 100 after a normal
// hit, every RUSH jackpot back into RUSH.
QuickSpec IssueMachine()
{
    // Fields not set below keep the ST defaults. The tests change one or two fields of this
    // machine, so a changed number here moves the hand-worked values and several expected
    // messages. A row holds its share in percent, the rounds, the printed balls and where the hit
    // leads.
    QuickSpec spec = QuickDefaults(QuickKind::St);
    spec.Name = "P銀河ST";
    spec.NormalOdds = 319.7;
    spec.Rush.Odds = 99.4;
    spec.Rush.Spins = 130;
    spec.Jitan = 100;
    spec.SupportNet = -0.2;
    spec.Heso = {{50, 3, 450, QuickGoal::Rush}, {50, 3, 450, QuickGoal::Normal}};
    spec.Rush.Rows = {{100, 10, 1500, QuickGoal::Rush}};
    return spec;
}

double Miss(double odds, double spins)
{
    // The chance that all the spins miss; one minus this is the chance of a hit within them. For
    // 130 spins at 1/99.4 it is about 0.2686, which gives the continuation of 73.1 %.
    return std::pow(1 - 1 / odds, spins);
}

} // namespace

TEST(QuickEntry, StMachineBuildsItsStatesAndNetBalls)
{
    QuickSpec spec = IssueMachine();
    spec.Cut = 5;
    spec.Yutime = QuickYutime{950, 1214, false};
    const QuickBuild build = BuildQuickSheet(spec);
    // Stop here on a problem, because the sheet is then empty and the next line dereferences it.
    ASSERT_TRUE(build.Problems.empty()) << build.Problems[0].Message;
    const Sheet& sheet = *build.Sheet;
    EXPECT_EQ(sheet.Name, "P銀河ST");
    EXPECT_DOUBLE_EQ(sheet.SupportNet, -0.2);
    // States refer to each other by name, so the test follows the names from the base state as the
    // sheet's reader must, without relying on the order of the states.
    const SheetState& normal = sheet.States[static_cast<size_t>(sheet.StateIndex(sheet.Base))];
    EXPECT_EQ(normal.Odds, 319.7);
    ASSERT_TRUE(normal.Ceiling);
    EXPECT_EQ(normal.Ceiling->Spins, 950);
    const SheetState& yutime =
        sheet.States[static_cast<size_t>(sheet.StateIndex(normal.Ceiling->To))];
    // The 遊タイム is a supported state at the normal odds. If its 1214 spins pass without a hit, play
    // returns to the base state.
    EXPECT_TRUE(yutime.Support);
    EXPECT_EQ(yutime.Spins, 1214);
    EXPECT_EQ(yutime.Odds, 319.7);
    EXPECT_EQ(yutime.After, sheet.Base);
    const SheetState& rush = StateOf(sheet, build.Rush);
    EXPECT_EQ(rush.Odds, 99.4);
    EXPECT_EQ(rush.Spins, 130);
    EXPECT_EQ(rush.After, sheet.Base);
    // No held spins were given, so there is no separate state for them and the index stays -1.
    EXPECT_EQ(build.RushRemaining, -1);
    // 削り 5 balls a round: 450 − 3 × 5 and 1500 − 10 × 5.
    const SheetTable& heso = TableOf(sheet, normal);
    ASSERT_EQ(heso.Rows.size(), 2U);
    EXPECT_EQ(heso.Rows[0].Balls, 435);
    EXPECT_EQ(heso.Rows[0].To, rush.Name);
    // With 時短 set, the row that goes to normal leads first to the 時短 state, not straight to the
    // base.
    const SheetState& jitan = sheet.States[static_cast<size_t>(sheet.StateIndex(heso.Rows[1].To))];
    EXPECT_EQ(jitan.Spins, 100);
    EXPECT_EQ(jitan.Odds, 319.7);
    EXPECT_TRUE(jitan.Support);
    EXPECT_EQ(TableOf(sheet, rush).Rows[0].Balls, 1450);
    // Hits in 時短 draw from the RUSH table, not from the ヘソ one. The hand-worked figures and the
    // "rush never reached" case further down depend on this.
    EXPECT_EQ(TableOf(sheet, jitan).Name, TableOf(sheet, rush).Name);
}

// 遊タイム counting the 時短 spins: 時短 100 after a normal hit leaves 850 normal spins to it.
TEST(QuickEntry, YutimeCountsTheJitanSpinsWhenTheSpecSaysSo)
{
    QuickSpec spec = IssueMachine();
    spec.Yutime = QuickYutime{950, 1214, false};
    const QuickBuild plain = BuildQuickSheet(spec);
    ASSERT_TRUE(plain.Sheet) << plain.Problems[0].Message;
    // Without the flag the ceiling has no list of counted states. It still fires only once in
    // either form.
    const SheetCeiling& once = *plain.Sheet->States.front().Ceiling;
    EXPECT_TRUE(once.Once);
    EXPECT_FALSE(once.Counts);
    spec.Yutime->CountsJitan = true;
    const QuickBuild counted = BuildQuickSheet(spec);
    ASSERT_TRUE(counted.Sheet) << counted.Problems[0].Message;
    const SheetCeiling& ceiling = *counted.Sheet->States.front().Ceiling;
    ASSERT_TRUE(ceiling.Counts);
    const Sheet& sheet = *counted.Sheet;
    // The first table is the ヘソ one and its second row is the normal hit, so the target is the 時短
    // state.
    const std::string jitan = sheet.Tables[0].Rows[1].To;
    // The count goes on through both states: 100 spins in 時短 leave 850 of the 950.
    EXPECT_EQ(*ceiling.Counts, (std::vector<std::string>{sheet.Base, jitan}));
    EXPECT_TRUE(ceiling.Once);
    // Nearer to the 遊タイム after every 時短, the machine needs fewer spins per 1000 yen.
    const QuickFigures a = ComputeQuickFigures(plain, SheetMoney{});
    const QuickFigures b = ComputeQuickFigures(counted, SheetMoney{});
    ASSERT_TRUE(a.EqualBorder && b.EqualBorder);
    EXPECT_LT(*b.EqualBorder, *a.EqualBorder);
    // The continuation depends on the RUSH alone, so the way the 遊タイム counts must leave it as it
    // was.
    EXPECT_NEAR(b.Continuation, a.Continuation, 1e-12);
}

TEST(QuickEntry, NormalHitsGoStraightToNormalWithoutJitan)
{
    QuickSpec spec = IssueMachine();
    spec.Jitan.reset();
    const QuickBuild build = BuildQuickSheet(spec);
    ASSERT_TRUE(build.Sheet);
    // Only the normal state and the RUSH remain, and the normal hit's row names the base directly.
    EXPECT_EQ(build.Sheet->States.size(), 2U);
    EXPECT_EQ(build.Sheet->Tables[0].Rows[1].To, build.Sheet->Base);
}

TEST(QuickEntry, StFiguresAgreeWithTheHandDerivedOnes)
{
    QuickSpec spec = IssueMachine();
    const QuickBuild build = BuildQuickSheet(spec);
    ASSERT_TRUE(build.Sheet);
    const QuickFigures f = ComputeQuickFigures(build, SheetMoney{});

    const double c = 1 - Miss(99.4, 130);  // ST継続率
    const double j = 1 - Miss(319.7, 100); // a hit within 時短 100
    EXPECT_NEAR(f.Continuation, c, 1e-12);
    EXPECT_NEAR(f.Continuation, 0.7313, 1e-4); // what the maker prints: about 73.1 %
    // Half the first hits enter RUSH at once; the other half get in only by a hit in 時短, with j
    // about 0.269. That makes about 0.634.
    EXPECT_NEAR(f.RushEntry, 0.5 + 0.5 * j, 1e-12);
    // Each RUSH jackpot starts the ST again, so the mean number after one entry is c / (1 − c),
    // about 2.72. A hit in 時短 is one jackpot more before those, hence the 1 + in the next line.
    // The mean chain comes to about 2.86.
    const double rushJackpots = c / (1 - c);
    EXPECT_NEAR(f.MeanChain, 1 + 0.5 * rushJackpots + 0.5 * j * (1 + rushJackpots), 1e-9);
    const double rushBalls = 1500 * c / (1 - c);
    // Both ヘソ rows pay 450. A hit in 時短 pays the RUSH table's 1500 and then enters RUSH, so it
    // brings 1500 + rushBalls. The sum is about 3243 balls.
    const double balls = 450 + 0.5 * rushBalls + 0.5 * j * (1500 + rushBalls);
    EXPECT_NEAR(f.BallsPerFirstHit, balls, 1e-9);

    // 等価: 250 balls a 1000 yen at 4 yen; s = 250 × base spins / balls out per cycle.
    const double rushSpins = (1 - Miss(99.4, 130)) * 99.4;
    // The mean number of spins in a state with a limit is its chance of a hit times its odds:
    // about 72.7 for a visit to the ST and 86.0 for 時短.
    const double jitanSpins = (1 - Miss(319.7, 100)) * 319.7;
    // A hit in RUSH opens a new visit, so the entries are divided by 1 − c: about 2.36 visits a
    // cycle.
    const double rushVisits = (0.5 + 0.5 * j) / (1 - c);
    // Support costs 0.2 balls a spin, here about 43 balls a cycle, leaving about 3200. The border
    // below is then 250 × 319.7 / 3200, close to 25 spins per 1000 yen.
    const double out = balls - 0.2 * (rushVisits * rushSpins + 0.5 * jitanSpins);
    ASSERT_TRUE(f.EqualBorder);
    EXPECT_NEAR(*f.EqualBorder, 250 * 319.7 / out, 1e-9);
    // An ST machine has no upper RUSH, so this figure stays empty instead of 0.
    EXPECT_FALSE(f.UpperContinuation);
}

TEST(QuickEntry, TheYutimeMovesTheBorderButNotTheMakersFigures)
{
    QuickSpec spec = IssueMachine();
    const QuickFigures plain = ComputeQuickFigures(BuildQuickSheet(spec), SheetMoney{});
    spec.Yutime = QuickYutime{950, 1214, false};
    const QuickFigures yutime = ComputeQuickFigures(BuildQuickSheet(spec), SheetMoney{});
    EXPECT_NEAR(yutime.Continuation, plain.Continuation, 1e-12);
    EXPECT_NEAR(yutime.RushEntry, plain.RushEntry, 1e-12);
    EXPECT_NEAR(yutime.BallsPerFirstHit, plain.BallsPerFirstHit, 1e-9);
    // Both borders must exist before they are dereferenced. The 遊タイム is worth something to the
    // player, so fewer spins per 1000 yen are enough to break even.
    ASSERT_TRUE(yutime.EqualBorder && plain.EqualBorder);
    EXPECT_LT(*yutime.EqualBorder, *plain.EqualBorder);
}

TEST(QuickEntry, EachKindGivesTheContinuationItsSpecSheetPrints)
{
    // 確変ループ: the 確変 share itself.
    const QuickBuild loop = BuildQuickSheet(QuickDefaults(QuickKind::Loop));
    // The defaults of a kind must build as they stand, with no field filled in first.
    ASSERT_TRUE(loop.Sheet) << loop.Problems[0].Message;
    // A loop RUSH has no limit of spins; it ends only by a hit whose row leads out.
    EXPECT_FALSE(StateOf(*loop.Sheet, loop.Rush).Spins);
    EXPECT_NEAR(ComputeQuickFigures(loop, SheetMoney{}).Continuation, 0.65, 1e-12);

    // 1種2種混合: 時短 1 spin and 4 held spins at 1/7 together.
    const QuickBuild mixed = BuildQuickSheet(QuickDefaults(QuickKind::Mixed));
    ASSERT_TRUE(mixed.Sheet) << mixed.Problems[0].Message;
    // This kind has a state for the held spins, so the index must be a real one before StateOf
    // uses it.
    ASSERT_GE(mixed.RushRemaining, 0);
    EXPECT_EQ(StateOf(*mixed.Sheet, mixed.RushRemaining).Spins, 4);
    EXPECT_EQ(StateOf(*mixed.Sheet, mixed.RushRemaining).Odds, 7.0);
    const QuickFigures m = ComputeQuickFigures(mixed, SheetMoney{});
    // The two states share the same odds, so they act as 5 spins in a row: 1 − (6/7)^5, about
    // 0.537.
    EXPECT_NEAR(m.Continuation, 1 - Miss(7, 5), 1e-12);
    // Every first hit is the 時短 challenge of 1 + 4 spins at 1/7.
    EXPECT_NEAR(m.RushEntry, 1 - Miss(7, 5), 1e-12);

    // LT: the RUSH continues into itself or the upper rush; the upper rush into itself.
    const QuickBuild lt = BuildQuickSheet(QuickDefaults(QuickKind::Lt));
    ASSERT_TRUE(lt.Sheet) << lt.Problems[0].Message;
    const QuickFigures l = ComputeQuickFigures(lt, SheetMoney{});
    EXPECT_NEAR(l.Continuation, 1 - Miss(99.4, 130), 1e-12);
    ASSERT_TRUE(l.UpperContinuation);
    // The upper RUSH has 160 spins at the same odds, which gives about 0.802 against 0.731 for the
    // lower one.
    EXPECT_NEAR(*l.UpperContinuation, 1 - Miss(99.4, 160), 1e-12);
    EXPECT_EQ(TableOf(*lt.Sheet, StateOf(*lt.Sheet, lt.Upper)).Rows[0].Balls, 3000);

    // 甘デジ: an ST of 50 spins at 1/39.9.
    const QuickBuild ama = BuildQuickSheet(QuickDefaults(QuickKind::Amadeji));
    ASSERT_TRUE(ama.Sheet) << ama.Problems[0].Message;
    EXPECT_NEAR(ComputeQuickFigures(ama, SheetMoney{}).Continuation, 1 - Miss(39.9, 50), 1e-12);
}

TEST(QuickEntry, HeldSpinsFollowTheRushAtItsOdds)
{
    QuickSpec spec = IssueMachine();
    spec.Remaining = 4;
    const QuickBuild build = BuildQuickSheet(spec);
    ASSERT_TRUE(build.Sheet);
    const SheetState& rest = StateOf(*build.Sheet, build.RushRemaining);
    EXPECT_EQ(StateOf(*build.Sheet, build.Rush).After, rest.Name);
    EXPECT_EQ(rest.After, build.Sheet->Base);
    // 130 ST spins and 4 held ones at the same odds miss together like 134 spins, which lifts the
    // continuation from about 0.731 to 0.742.
    EXPECT_NEAR(ComputeQuickFigures(build, SheetMoney{}).Continuation, 1 - Miss(99.4, 134), 1e-12);
}

// One way to spoil a good spec and the problem it must give. A Row of -1 with the column None
// means that the whole field is at fault. Break is a plain function pointer, so its lambdas cannot
// capture anything.
struct BadSpecCase {
    const char* Title;
    void (*Break)(QuickSpec&);
    QuickField Field;
    int Row;
    QuickColumn Column;
    const char* Message;
};

class QuickEntryProblemTest : public ::testing::TestWithParam<BadSpecCase>
{
};

TEST_P(QuickEntryProblemTest, NamesTheRowAndTheFieldAsTheDialogDoes)
{
    const BadSpecCase& c = GetParam();
    QuickSpec spec = IssueMachine();
    c.Break(spec);
    const QuickBuild build = BuildQuickSheet(spec);
    EXPECT_FALSE(build.Sheet);
    ASSERT_FALSE(build.Problems.empty()) << c.Title;
    // Only the first problem is compared, so a case that causes several depends on the order in
    // which they are reported.
    const QuickProblem& p = build.Problems[0];
    EXPECT_EQ(p.Message, c.Message) << c.Title;
    EXPECT_EQ(p.Field, c.Field) << c.Title;
    EXPECT_EQ(p.Row, c.Row) << c.Title;
    EXPECT_EQ(p.Column, c.Column) << c.Title;
}

// Rows count from 0 in the problem but from 1 in its message. The figures in the messages follow
// from the spec: shares of 50 + 45 give 95 %, and a cut of 200 × 3 = 600 exceeds the 450 balls. At
// 1/9.94 an ST of 130 spins misses only about once in a million, and with RUSH entered in 0.634 of
// the cycles that makes the 614851 jackpots.
INSTANTIATE_TEST_SUITE_P(
    Specs, QuickEntryProblemTest,
    ::testing::Values(
        BadSpecCase{"odds", [](QuickSpec& s) { s.NormalOdds = 1; }, QuickField::NormalOdds, -1,
                    QuickColumn::None,
                    "大当り確率 (通常時): 1 より大きく 100000 以下の数を入力してください"},
        BadSpecCase{"mixed odds",
                    [](QuickSpec& s) {
                        // The kind changes the label of the odds field, so the expected message
                        // carries the wording for this kind.
                        s.Kind = QuickKind::Mixed;
                        s.Rush.Odds = 0.5;
                    },
                    QuickField::RushOdds, -1, QuickColumn::None,
                    "RUSH中の確率 (1種+2種): 1 より大きく 100000 以下の数を入力してください"},
        BadSpecCase{"no ST count", [](QuickSpec& s) { s.Rush.Spins.reset(); },
                    QuickField::RushSpins, -1, QuickColumn::None,
                    "ST回数: 回転数を入力してください"},
        BadSpecCase{"heso prize", [](QuickSpec& s) { s.HesoPrize = 16; }, QuickField::HesoPrize, -1,
                    QuickColumn::None, "ヘソ賞球: 0〜15 の整数を入力してください"},
        BadSpecCase{"shares", [](QuickSpec& s) { s.Heso[1].Share = 45; }, QuickField::HesoRows, -1,
                    QuickColumn::None, "ヘソの振り分け: 割合の合計が 100 % ではありません (95 %)"},
        BadSpecCase{"cut above the balls", [](QuickSpec& s) { s.Cut = 200; }, QuickField::HesoRows,
                    0, QuickColumn::DisplayBalls,
                    "ヘソの振り分け 1行目の表記出玉: 削り (200玉 × 3R) を引くと負になります"},
        BadSpecCase{"rounds", [](QuickSpec& s) { s.Rush.Rows[0].Rounds = 0; }, QuickField::RushRows,
                    0, QuickColumn::Rounds,
                    "RUSH中の振り分け 1行目のラウンド: 1〜100 のラウンド数を入力してください"},
        BadSpecCase{"upper on an ST", [](QuickSpec& s) { s.Heso[0].To = QuickGoal::Upper; },
                    QuickField::HesoRows, 0, QuickColumn::To,
                    "ヘソの振り分け 1行目の行き先: 上位RUSH は LT の機種だけにあります"},
        BadSpecCase{"no rows", [](QuickSpec& s) { s.Rush.Rows.clear(); }, QuickField::RushRows, -1,
                    QuickColumn::None, "RUSH中の振り分け: 行がありません。1行以上入力してください"},
        BadSpecCase{"yutime",
                    [](QuickSpec& s) {
                        s.Yutime = QuickYutime{0, 1214, false};
                    },
                    QuickField::YutimeTrigger, -1, QuickColumn::None,
                    "遊タイム発動: 1〜100000 の回転数を入力してください"},
        BadSpecCase{"name", [](QuickSpec& s) { s.Name.clear(); }, QuickField::Name, -1,
                    QuickColumn::None,
                    "機種名: 1〜40文字で入力してください (制御文字は使えません)"},
        BadSpecCase{"rush never reached",
                    [](QuickSpec& s) {
                        // Both tables must lead to normal. If the RUSH row still led to RUSH, a
                        // hit in 時短 could enter it, since 時短 uses that table.
                        s.Heso = {{100, 3, 450, QuickGoal::Normal}};
                        s.Rush.Rows = {{100, 10, 1500, QuickGoal::Normal}};
                    },
                    QuickField::HesoRows, -1, QuickColumn::None,
                    "ヘソの振り分け: RUSH に入る行がありません"},
        // A typo that makes the rush endless speaks of the fields the player typed.
        BadSpecCase{
            "rush odds typed a tenth", [](QuickSpec& s) { s.Rush.Odds = 9.94; },
            QuickField::RushOdds, -1, QuickColumn::None,
            "RUSH中の確率: RUSHの大当りが続きすぎます: 1サイクルの大当りが平均 614851 回です"
            "（10000 回まで。RUSH中の確率とST回数を確かめてください）"},
        BadSpecCase{"rush with no way back",
                    [](QuickSpec& s) {
                        // The machine's only RUSH row leads back to RUSH, and the 130 spins left
                        // over in the spec do not limit a loop. The odds of 1.01 are within their
                        // range, so the rows are blamed.
                        s.Kind = QuickKind::Loop;
                        s.Rush.Odds = 1.01;
                    },
                    QuickField::RushRows, -1, QuickColumn::None,
                    "RUSH中の振り分け: RUSHから通常状態に戻れません"},
        BadSpecCase{"loop that hardly ends",
                    [](QuickSpec& s) {
                        s.Kind = QuickKind::Loop;
                        s.Rush.Odds = 1.2;
                        // Here a way out exists, but only for one jackpot in 100000. It leads to
                        // 時短, where about 0.269 of the visits hit and go back in, so a cycle has
                        // 0.6345 / (1 − 0.269) = 0.868 such runs, the 86792 jackpots of the
                        // message.
                        s.Rush.Rows = {{99.999, 10, 1500, QuickGoal::Rush},
                                       {0.001, 10, 1500, QuickGoal::Normal}};
                    },
                    QuickField::RushRows, -1, QuickColumn::None,
                    "RUSH中の振り分け: RUSHの大当りが続きすぎます: 1サイクルの大当りが平均 86792 回"
                    "です（10000 回まで。RUSH中の振り分けを確かめてください）"}),
    [](const ::testing::TestParamInfo<BadSpecCase>& param) {
        // GoogleTest allows only letters, digits and underscores in these names, so the spaces of
        // a title are replaced. Titles must stay different from one another after that.
        std::string name = param.param.Title;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// The border under the hall is the cash border at its exchange, also where the hall has replay
// (the sheet theory's own m = 0 border prices bought balls as replayed saved balls there).
TEST(QuickEntry, SetBorderIsTheCashBorderUnderReplay)
{
    const QuickBuild build = BuildQuickSheet(IssueMachine());
    ASSERT_TRUE(build.Sheet);
    ConditionSet set;
    set.Rate = 100.0 / 28;
    HallRules replay;
    replay.Replay = true;
    replay.ReplayFee = 10;
    // The share of held balls is 0, so all balls are paid for, and the replay rules are what could
    // pull the border away from the cash one.
    const SheetMoney money = MakeSheetMoney(set, replay, 18, 0);
    const QuickFigures f = ComputeQuickFigures(build, money);
    ASSERT_TRUE(f.SetBorder && f.EqualBorder);
    const SheetTheory theory = ComputeSheetTheory(*build.Sheet, money);
    // At the border, the balls lost per spin times the yen per ball times the spins make exactly
    // 1000 yen.
    EXPECT_NEAR(*f.SetBorder, 1000 / (BallsPerSpin(theory) * set.Rate), 1e-9);
    // At 28 balls the cash border lies 4 / 3.571 above the 等価 one.
    EXPECT_NEAR(*f.SetBorder / *f.EqualBorder, 4 / set.Rate, 1e-9);
    EXPECT_GT(*f.SetBorder, *theory.Borders[0].Cash); // not the replay border
}
