// The condition-set editor: checking and storing the values, switching, adding and deleting
// sets, the spins spinner, the shares and the titles.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTest>

#include "ConditionEditorFixture.h"
#include "UpDownSupport.h"
#include "conditions/ConditionStore.h"
#include "ui/main/StatusPanels.h"
#include "ui/platform/UiText.h"

namespace
{

// A file with a single set, for the case where deleting must do nothing.
const char* const OneSetIni = "[size]\r\nCondName=標準\r\n[cond]\r\n"
                              "標準=2.500,25.0,0011111111111100,2222222222222222,"
                              "0000000000000000,2,9,0,1,3,1,0,0\r\n";

// The rates offered in the combo's list. Rates() below reads the document's own list instead, so a
// test can tell a stored rate from one merely shown.
QStringList RateItems(const TForm3* e)
{
    QStringList items;
    for (int i = 0; i < e->Controls().RateCombo->count(); ++i)
        items << e->Controls().RateCombo->itemText(i);
    return items;
}

// The four share texts in order, each written as share/total, such as 3/5.
QStringList ShareTexts(const TForm3* e)
{
    return {e->Controls().fw1_->text(), e->Controls().fw2_->text(), e->Controls().fw3_->text(),
            e->Controls().fw4_->text()};
}

// The document's rate list as text, in its own order, so comparisons also check the sorting.
QStringList Rates(const TEditorFixture& f)
{
    QStringList rates;
    for (const std::string& rate : f.Form->PFile()->Rates().Items())
        rates << Qs(rate);
    return rates;
}

// The one message shown for a bad rate and for bad spins alike.
const QString Refused = U("不適切な数値があったので更新を中止しました。");

} // namespace

class ConditionEditorTest : public QObject
{
    Q_OBJECT
private slots:
    void RateAndSpinsAreChecked_data();
    void RateAndSpinsAreChecked();
    void NewRatesJoinTheListUpToThirty();
    void ARateListEntryThatIsNoNumberStopsNothing();
    void CancelAfterSwitchingSetsChangesNothing();
    void OkStoresUnderTheSelectedSet();
    void ReopeningWhileOpenKeepsTheSetBeingEdited();
    void EditsOutliveMinimising();
    void AddingAnExistingNameReplacesIt();
    void AddRefusesNamesAKeyCannotHold();
    void DeleteAsksAndNeverDeletesTheLastSet();
    void SpinsSpinnerStepsFromOneOverText();
    void SharesShowTheirTotal();
    void ArrowClicksStepAndTheReleaseRecounts();
    void TitlesFollowThePages();
    void ARuleNoItemNamesIsKept();
    void OpensFromF4TheMenuAndTheTree();
};

// Both limits are inclusive: 1 to 4 for the rate, 1 to 100 for the spins. Accepted values are
// stored with three decimals for the rate and one for the spins, so 4 and 25 become 4.000 and
// 25.0.
void ConditionEditorTest::RateAndSpinsAreChecked_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("spins");
    QTest::addColumn<QString>("stored"); // the stored value's start; empty when refused
    QTest::newRow("rate 1") << "1"
                            << "25.0"
                            << "1.000,25.0,";
    QTest::newRow("rate 4") << "4"
                            << "25.0"
                            << "4.000,25.0,";
    QTest::newRow("rate 0.99") << "0.99"
                               << "25.0"
                               << "";
    QTest::newRow("rate 4.01") << "4.01"
                               << "25.0"
                               << "";
    // Text after the number refuses a rate, while spins of 30abc further down are read as 30.
    QTest::newRow("rate not a number") << "2.5yen"
                                       << "25.0"
                                       << "";
    QTest::newRow("spins 1") << "2.5"
                             << "1"
                             << "2.500,1.0,";
    QTest::newRow("spins 100") << "2.5"
                               << "100"
                               << "2.500,100.0,";
    QTest::newRow("spins 0.9") << "2.5"
                               << "0.9"
                               << "";
    QTest::newRow("spins 100.5") << "2.5"
                                 << "100.5"
                                 << "";
    QTest::newRow("spins 30abc") << "2.5"
                                 << "30abc"
                                 << "2.500,30.0,";
    QTest::newRow("spins not a number") << "2.5"
                                        << "abc"
                                        << "";
    // Full-width digits and points are read like plain ones, the spaces round the rate are
    // dropped, and the counter after the spins is ignored as trailing text.
    QTest::newRow("full-width rate and spins")
        << QString::fromUtf8("　３．５７１ ") << QString::fromUtf8("２８．５回") << "3.571,28.5,";
}

void ConditionEditorTest::RateAndSpinsAreChecked()
{
    QFETCH(QString, rate);
    QFETCH(QString, spins);
    QFETCH(QString, stored);
    TEditorFixture f;
    // Taken before the editor opens, so the comparison also shows that opening writes nothing.
    const std::string before = f.FileBytes();
    TForm3* e = f.Open();
    e->Controls().RateCombo->setEditText(rate);
    e->Controls().SennenEdit->setText(spins);
    e->Controls().OKBtn->click();
    if (stored.isEmpty()) {
        // QCOMPARE leaves the test when it fails, so the next line never indexes an empty list.
        QCOMPARE(f.Ui.Messages.size(), size_t(1));
        QCOMPARE(f.Ui.Messages[0].Text, Refused);
        QVERIFY(f.FileBytes() == before);
        // A refused rate such as 0.99 must not have been added to the rate list before the check
        // failed.
        QCOMPARE(Rates(f), QStringList({QStringLiteral("2.500"), QStringLiteral("3.000"),
                                        QStringLiteral("4.000")}));
        // The window stays open with the values typed, to be corrected or cancelled.
        QVERIFY(e->isVisible());
        QCOMPARE(e->Controls().SennenEdit->text(), spins);
    } else {
        QVERIFY(f.Ui.Messages.empty());
        // The stored line is passed as the failure text too, since startsWith alone would not show
        // what was written.
        QVERIFY2(f.Stored("cond", "標準").startsWith(stored), qPrintable(f.Stored("cond", "標準")));
        QVERIFY(!e->isVisible());
    }
}

void ConditionEditorTest::NewRatesJoinTheListUpToThirty()
{
    {
        TEditorFixture f;
        TForm3* e = f.Open();
        e->Controls().RateCombo->setEditText(QStringLiteral("2.8"));
        e->Controls().OKBtn->click();
        // 2.8 is written as 2.800 and put in its sorted place, not at the end.
        QCOMPARE(Rates(f), QStringList({QStringLiteral("2.500"), QStringLiteral("2.800"),
                                        QStringLiteral("3.000"), QStringLiteral("4.000")}));
        // Open shows the same editor window again, so e stays usable.
        f.Open();
        QCOMPARE(RateItems(e), QStringList({QStringLiteral("2.500"), QStringLiteral("2.800"),
                                            QStringLiteral("3.000"), QStringLiteral("4.000")}));
        QCOMPARE(e->Controls().RateCombo->currentText(), QStringLiteral("2.800"));
        e->Controls().RateCombo->setEditText(QStringLiteral("2.5"));
        e->Controls().OKBtn->click();
        // 2.5 matches the existing 2.500 once formatted, so the list still has four entries.
        QCOMPARE(Rates(f).size(), 4);
    }
    QString thirty;
    // Builds 1.000,1.100 and so on up to 3.900, which is 1.0 + 29 * 0.1. The list is then full,
    // and 3.95 is a valid rate that it does not contain.
    for (int i = 0; i < 30; ++i)
        thirty += QStringLiteral("%1%2")
                      .arg(i ? QStringLiteral(",") : QString())
                      .arg(1.0 + i * 0.1, 0, 'f', 3);
    // There is no [cond] section here, yet the set named in CondName can be edited and OK writes
    // its line.
    const QByteArray ini =
        (U("[size]\r\nCondName=標準\r\n[rates]\r\ncolRates=") + thirty + QStringLiteral("\r\n"))
            .toUtf8();
    TEditorFixture f(ini.constData());
    TForm3* e = f.Open();
    e->Controls().RateCombo->setEditText(QStringLiteral("3.95"));
    e->Controls().OKBtn->click();
    QCOMPARE(Rates(f).size(), 30);
    // A full list keeps its thirty entries and leaves the new rate out, but the set itself is
    // still stored with it.
    QVERIFY(!Rates(f).contains(QStringLiteral("3.950")));
    QVERIFY(f.Stored("cond", "標準").startsWith(QStringLiteral("3.950,")));
}

void ConditionEditorTest::ARateListEntryThatIsNoNumberStopsNothing()
{
    // The middle entry is empty and cannot be read as a number. It must neither raise a message
    // nor block OK.
    TEditorFixture f("[size]\r\nCondName=標準\r\n[rates]\r\ncolRates=2.500,,3.000\r\n");
    TForm3* e = f.Open();
    e->Controls().RateCombo->setEditText(QStringLiteral("3"));
    e->Controls().OKBtn->click();
    QVERIFY(f.Ui.Messages.empty());
    QVERIFY(f.Stored("cond", "標準").startsWith(QStringLiteral("3.000,")));
    // The empty entry is kept and sorts to the front, and 3 finds the existing 3.000 instead of
    // adding a second one.
    QCOMPARE(Rates(f),
             QStringList({QStringLiteral(""), QStringLiteral("2.500"), QStringLiteral("3.000")}));
}

void ConditionEditorTest::CancelAfterSwitchingSetsChangesNothing()
{
    TEditorFixture f;
    const std::string before = f.FileBytes();
    TForm3* e = f.Open();
    QCOMPARE(e->Controls().condCombo->currentText(), U("標準"));
    // Choosing a set loads its values into the editor only. The set in use by the document stays
    // 標準 until OK.
    f.ChooseSet("ホール");
    QCOMPARE(e->Controls().RateCombo->currentText(), QStringLiteral("3.000"));
    QCOMPARE(e->Controls().PLLabel->text(), U("ﾌﾟﾚｰ時間 12:00～20:00"));
    e->Controls().RateCombo->setEditText(QStringLiteral("3.5"));
    // 200 / 29 - 1 is cell 5, so the hour strip has an unsaved change as well.
    f.Press(Qt::LeftButton, 200, 30);
    QTest::keyClick(e, Qt::Key_Escape);

    QVERIFY(!e->isVisible());
    QVERIFY(f.FileBytes() == before);
    QCOMPARE(Qs(f.Form->PFile()->ConditionName()), U("標準"));
    // The main window's status text must still describe 標準: 2.50 yen gives 100 / 2.5 = 40 balls.
    QVERIFY(f.Form->Controls().HintStatus->PanelText(1).startsWith(
        U("25.0回転、交換 2.50円 (40玉)・4円貸し・貯玉再プレイなし・持ち玉比率 0 "
          "(現金のみ)、1日8h、")));
    // Kakutei is taken from the document itself, so the comparison covers the other fields against
    // the defaults.
    ConditionSet standard = DefaultConditions();
    standard.Kakutei = f.Form->PFile()->Conditions().Kakutei;
    QVERIFY(f.Form->PFile()->Conditions() == standard);
}

void ConditionEditorTest::OkStoresUnderTheSelectedSet()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    f.ChooseSet("ホール");
    // One step adds 1 to the spins of ホール, giving the 31.0 expected below.
    e->Controls().UpDown1->Step(1);
    e->Controls().cMotidama->setChecked(false);
    e->Controls().OKBtn->click();
    // The play time 4,11 covers eight slots, 12:00 to 20:00, which the status text gives as 8h a
    // day. The pattern holds no 2, hence 0h of service time.
    QCOMPARE(
        f.Stored("cond", "ホール"),
        QStringLiteral("3.000,31.0,0000111111111110,0000000000000000,1111111111111111,4,11,1,1,1,1,"
                       "2,0"));
    // OK also makes the edited set the current one, in the file and in the document.
    QCOMPARE(f.Stored("size", "CondName"), U("ホール"));
    QCOMPARE(Qs(f.Form->PFile()->ConditionName()), U("ホール"));
    QCOMPARE(f.Form->PFile()->Conditions().Sennen, 31.0);
    // The status text is rebuilt from the new values: 100 / 3 is shown as 33.3 balls.
    QCOMPARE(
        f.Form->Controls().HintStatus->PanelText(1),
        U("31.0回転、交換 3.00円 (33.3玉)・4円貸し・貯玉再プレイなし・持ち玉比率 0 (現金のみ)、"
          "1日8h、ｻｰﾋﾞｽ0h、1回交換"));
}

void ConditionEditorTest::ReopeningWhileOpenKeepsTheSetBeingEdited()
{
    TEditorFixture f;
    const QString standard = f.Stored("cond", "標準");
    TForm3* e = f.Open();
    f.ChooseSet("ホール");
    // A second opening must not reload the editor from the document, whose current set is still
    // 標準. That would drop the choice of ホール.
    f.Form->CondMenuClick(); // F4 again
    QCOMPARE(e->Controls().condCombo->currentText(), U("ホール"));
    QCOMPARE(e->Controls().RateCombo->currentText(), QStringLiteral("3.000"));
    e->Controls().OKBtn->click();
    // OK has to write under ホール only. If the set name and the values got out of step, the line of
    // 標準 would be overwritten.
    QCOMPARE(f.Stored("cond", "標準"), standard);
    QCOMPARE(Qs(f.Form->PFile()->ConditionName()), U("ホール"));
}

void ConditionEditorTest::EditsOutliveMinimising()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    f.ChooseSet("ホール");
    e->Controls().SennenEdit->setText(QStringLiteral("33.0"));
    e->Controls().Button1->click();
    // Minimising and restoring is not a new opening: the typed spins, the chosen set and the page
    // shown must all survive, though none of them is stored yet.
    e->setWindowState(Qt::WindowMinimized);
    e->setWindowState(Qt::WindowNoState);
    QCOMPARE(e->Controls().SennenEdit->text(), QStringLiteral("33.0"));
    QCOMPARE(e->Controls().condCombo->currentText(), U("ホール"));
    QCOMPARE(e->Controls().Pages->currentWidget(), e->Controls().LnPage);
}

void ConditionEditorTest::AddingAnExistingNameReplacesIt()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    e->Controls().RateCombo->setEditText(QStringLiteral("4"));
    // The name is already taken, so the values in the editor, loaded from 標準 with the rate changed
    // to 4, replace that set's line. The number of sets stays at two.
    f.Ui.InputAnswers.push_back(U("ホール"));
    e->Controls().AddCond->click();
    QCOMPARE(f.Ui.Inputs.size(), size_t(1));
    QCOMPARE(f.Ui.Inputs[0].Caption, U("新しい条件セットの追加"));
    QCOMPARE(f.Ui.Inputs[0].Prompt, U("全角20文字以内で、条件名を入力して下さい。"));
    QVERIFY(f.Stored("cond", "ホール").startsWith(QStringLiteral("4.000,25.0,0011111111111100,")));
    QCOMPARE(f.Form->PFile()->ConditionSetNames().size(), size_t(2));
    // An added set becomes the current one at once and the editor closes, as after OK.
    QCOMPARE(Qs(f.Form->PFile()->ConditionName()), U("ホール"));
    QCOMPARE(f.Form->PFile()->Conditions().Rate, 4.0);
    QVERIFY(!e->isVisible());
}

void ConditionEditorTest::AddRefusesNamesAKeyCannotHold()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    // The limit is 20 full-width characters, so 21 is the shortest name that is too long.
    const QString tooLong = QString(21, QChar(0x3042)); // 42 bytes
    // OK on an empty name, and OK on the long name offered again, ask again; they are not a
    // cancel.
    f.Ui.InputAnswers = {QStringLiteral(""), QStringLiteral("a=b"), tooLong, tooLong, U("😀"),
                         U("夜の部")};
    e->Controls().AddCond->click();
    // Each prompt starts with the name refused before it, so the initial texts trail the answers
    // by one. Six answers need six prompts, and only the last answer is accepted.
    QStringList initials;
    for (const auto& input : f.Ui.Inputs)
        initials << input.Initial;
    QCOMPARE(initials, QStringList({QStringLiteral(""), QStringLiteral(""), QStringLiteral("a=b"),
                                    tooLong, tooLong, U("😀")}));
    QCOMPARE(f.Ui.Messages.size(), size_t(2)); // "=" and the emoji; the long name silently
    QVERIFY(f.Ui.Messages[1].Text.contains(U("😀")));
    // The two sets of the fixture plus 夜の部; no refused name left a set behind.
    QCOMPARE(f.Form->PFile()->ConditionSetNames().size(), size_t(3));
    QCOMPARE(f.Stored("size", "CondName"), U("夜の部"));

    // Cancelled, at once or after a refused name: nothing changes and the editor stays open.
    const std::string before = f.FileBytes();
    // An empty list of answers stands for a cancel at the first prompt. In the second round a null
    // QString is the cancel, unlike the empty but non-null string above, which counts as OK.
    for (const QStringList& answers : {QStringList{}, QStringList{tooLong, QString()}}) {
        f.Open();
        f.Ui.InputAnswers.assign(answers.begin(), answers.end());
        e->Controls().AddCond->click();
        QVERIFY(f.FileBytes() == before);
        QVERIFY(e->isVisible());
    }
}

void ConditionEditorTest::DeleteAsksAndNeverDeletesTheLastSet()
{
    {
        TEditorFixture f(OneSetIni);
        const std::string before = f.FileBytes();
        TForm3* e = f.Open();
        // With one set left the button does nothing at all, not even ask, so the document keeps a
        // set to work with.
        e->Controls().DelCond->click();
        QVERIFY(f.Ui.Messages.empty());
        QVERIFY(f.FileBytes() == before);
        QVERIFY(e->isVisible());
    }
    TEditorFixture f;
    const std::string before = f.FileBytes();
    TForm3* e = f.Open();
    f.ChooseSet("ホール");
    // The answers are used in order: the first click on DelCond is cancelled, the second
    // confirmed.
    f.Ui.MessageAnswers = {MsgResult::Cancel, MsgResult::Ok};
    e->Controls().DelCond->click();
    QCOMPARE(f.Ui.Messages.size(), size_t(1));
    // The question names the set chosen in the editor, which is not the document's current set.
    QCOMPARE(f.Ui.Messages[0].Text, U("条件セット【ホール】を削除していいですか？"));
    QCOMPARE(f.Ui.Messages[0].Caption, U("条件セットの削除"));
    QCOMPARE(f.Ui.Messages[0].Buttons, MsgButtons::OkCancel);
    QCOMPARE(f.Ui.Messages[0].Icon, MsgIcon::Question);
    QVERIFY(f.FileBytes() == before);
    QVERIFY(e->isVisible());

    e->Controls().DelCond->click();
    // Stored gives ? for a key that is not in the file.
    QCOMPARE(f.Stored("cond", "ホール"), QStringLiteral("?"));
    // 標準 is still the current set after the deletion, and the editor closes only now, not after
    // the cancelled question.
    QCOMPARE(Qs(f.Form->PFile()->ConditionName()), U("標準"));
    QVERIFY(!e->isVisible());
}

void ConditionEditorTest::SpinsSpinnerStepsFromOneOverText()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    // Text without a number counts as 1, so one step up gives 2.0. OK would refuse the same text.
    e->Controls().SennenEdit->setText(QStringLiteral("abc"));
    e->Controls().UpDown1->Step(1);
    QCOMPARE(e->Controls().SennenEdit->text(), QStringLiteral("2.0"));
    // A step adds or takes 1 and keeps the fraction; it does not round to whole spins.
    e->Controls().SennenEdit->setText(QStringLiteral("24.5"));
    e->Controls().UpDown1->Step(-1);
    QCOMPARE(e->Controls().SennenEdit->text(), QStringLiteral("23.5"));
}

void ConditionEditorTest::SharesShowTheirTotal()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    QCOMPARE(ShareTexts(e), QStringList({QStringLiteral("0/5"), QStringLiteral("1/5"),
                                         QStringLiteral("3/5"), QStringLiteral("1/5")}));
    // The shares start at 0, 1, 3 and 1. These steps make them 2, 0, 0 and 0, so the total falls
    // from 5 to 2.
    e->Controls().ud1_->Step(1);
    e->Controls().ud1_->Step(1);
    e->Controls().ud2_->Step(-1);
    e->Controls().ud4_->Step(-1);
    for (int i = 0; i < 3; ++i)
        e->Controls().ud3_->Step(-1);
    // Step is called directly here, without a mouse release, so the handler that recounts the
    // total has to be called by hand.
    e->ud1_MouseUp();
    QCOMPARE(ShareTexts(e), QStringList({QStringLiteral("2/2"), QStringLiteral("0/2"),
                                         QStringLiteral("0/2"), QStringLiteral("0/2")}));
    e->Controls().ud1_->Step(-1);
    e->Controls().ud1_->Step(-1);
    e->Controls().ud1_->Step(-1); // already at 0
    e->ud1_MouseUp();
    QCOMPARE(ShareTexts(e), QStringList({QStringLiteral("0/0"), QStringLiteral("0/0"),
                                         QStringLiteral("0/0"), QStringLiteral("0/0")}));
    // Shares that are all zero are accepted and stored as they are, after the play time 2,9.
    e->Controls().OKBtn->click();
    QVERIFY(f.Stored("cond", "標準").endsWith(QStringLiteral(",2,9,0,0,0,0,0,0")));
}

void ConditionEditorTest::ArrowClicksStepAndTheReleaseRecounts()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    // From 25.0 the three clicks go to 26.0, back to 25.0 and down to 24.0.
    ClickArrow(e->Controls().UpDown1, true);
    QCOMPARE(e->Controls().SennenEdit->text(), QStringLiteral("26.0"));
    ClickArrow(e->Controls().UpDown1, false);
    ClickArrow(e->Controls().UpDown1, false);
    QCOMPARE(e->Controls().SennenEdit->text(), QStringLiteral("24.0"));

    // The spin button's own position stops at 100 and is kept while the window is away.
    e->Controls().UpDown1->SetPosition(99);
    ClickArrow(e->Controls().UpDown1, true);
    ClickArrow(e->Controls().UpDown1, true);
    QCOMPARE(e->Controls().SennenEdit->text(), QStringLiteral("25.0"));
    e->Controls().CancelBtn->click();
    // Reopening loads 25.0 from the set again but leaves the position at 100. An up click
    // therefore still does nothing, while a down click works.
    e = f.Open();
    ClickArrow(e->Controls().UpDown1, true);
    QCOMPARE(e->Controls().SennenEdit->text(), QStringLiteral("25.0"));
    ClickArrow(e->Controls().UpDown1, false);
    QCOMPARE(e->Controls().SennenEdit->text(), QStringLiteral("24.0"));

    // A share's click is counted into every share text once the button is released.
    e->Controls().Button1->click();
    // ClickArrow includes the release, so no handler is called by hand: share 1 goes from 0 to 1
    // and the total in all four texts from 5 to 6.
    ClickArrow(e->Controls().ud1_, true);
    QCOMPARE(ShareTexts(e), QStringList({QStringLiteral("1/6"), QStringLiteral("1/6"),
                                         QStringLiteral("3/6"), QStringLiteral("1/6")}));
    ClickArrow(e->Controls().ud3_, false);
    QCOMPARE(ShareTexts(e), QStringList({QStringLiteral("1/5"), QStringLiteral("1/5"),
                                         QStringLiteral("2/5"), QStringLiteral("1/5")}));
}

void ConditionEditorTest::TitlesFollowThePages()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    // The first title is in full-width katakana. Once a page button has been used the title has
    // the half-width form, and it keeps that form when the editor is opened again, so the two
    // spellings below are not interchangeable.
    QCOMPARE(e->windowTitle(), U("条件セット編集[基本]"));
    e->Controls().Button1->click();
    QCOMPARE(e->windowTitle(), U("条件ｾｯﾄ編集[LN制詳細]"));
    QCOMPARE(e->Controls().Pages->currentWidget(), e->Controls().LnPage);
    e->Controls().Button2->click();
    QCOMPARE(e->windowTitle(), U("条件ｾｯﾄ編集[基本]"));
    e->Controls().Button1->click();
    // The editor is closed on the LN page, to show that a new opening starts on the basic page.
    e->Controls().CancelBtn->click();
    f.Open();
    QCOMPARE(e->Controls().Pages->currentWidget(), e->Controls().BasicPage);
    QCOMPARE(e->windowTitle(), U("条件ｾｯﾄ編集[基本]"));
}

void ConditionEditorTest::ARuleNoItemNamesIsKept()
{
    // The rules 9 and 5 and the 7 near the end are values the editor offers no choice for.
    TEditorFixture f("[size]\r\nCondName=標準\r\n[cond]\r\n"
                     "標準=2.500,25.0,0011111111111100,9999999999999999,"
                     "5555555555555555,2,9,0,1,3,1,7,0\r\n");
    TForm3* e = f.Open();
    // No combo item and no radio button is selected. OK must take that as unchanged and write the
    // old values back, not -1 or a default.
    QCOMPARE(e->Controls().NRuleCombo->currentIndex(), -1);
    QCOMPARE(e->Controls().hTimingItems->checkedId(), -1);
    e->Controls().OKBtn->click();
    QCOMPARE(
        f.Stored("cond", "標準"),
        QStringLiteral("2.500,25.0,0011111111111100,9999999999999999,5555555555555555,2,9,0,1,3,1,"
                       "7,0"));
}

void ConditionEditorTest::OpensFromF4TheMenuAndTheTree()
{
    TEditorFixture f;
    TForm1& form = *f.Form;
    form.show();
    form.activateWindow();
    // The key press reaches the F4 shortcut only when the form is the active window, so the test
    // waits for that.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F4);
    QVERIFY(f.Editor->isVisible());
    // F1 opens the topic of the page shown.
    QApplication::setActiveWindow(f.Editor);
    f.Editor->Controls().SennenEdit->setFocus();
    QTest::keyClick(f.Editor->Controls().SennenEdit, Qt::Key_F1);
    f.Editor->Controls().Button1->click();
    // The focus moves to OKBtn after the page change, so that F1 comes from a control outside the
    // basic page. The topic is 70 on the basic page and 71 on the LN page.
    f.Editor->Controls().OKBtn->setFocus();
    QTest::keyClick(f.Editor->Controls().OKBtn, Qt::Key_F1);
    QCOMPARE(f.Ui.HelpTopics, (std::vector<int>{70, 71}));
    f.Editor->Controls().CancelBtn->click();
    QVERIFY(!f.Editor->isVisible());

    // The editor was closed just before, so being visible now can only come from the menu. The
    // tree click below relies on the same order.
    form.Controls().CondMenu->trigger();
    QVERIFY(f.Editor->isVisible());
    f.Editor->Controls().CancelBtn->click();

    QTreeWidgetItem* node = form.Controls().TV->topLevelItem(1);
    QVERIFY(node != nullptr);
    // An item view gets its mouse events through the viewport, and visualItemRect is in viewport
    // coordinates, so the click is sent there and not to TV itself.
    QTest::mouseClick(form.Controls().TV->viewport(), Qt::LeftButton, Qt::NoModifier,
                      form.Controls().TV->visualItemRect(node).center());
    QVERIFY(f.Editor->isVisible());
}

QTEST_MAIN(ConditionEditorTest)
#include "ConditionEditorTest.moc"
