// The condition-set editor's hall-rules page: what it stores in section "hall" and when it
// stores nothing, its refusals, an unreadable stored value, and a deleted set's rules.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <map>

#include "ConditionEditorFixture.h"
#include "conditions/HallRules.h"
#include "ui/platform/UiText.h"

namespace
{

// The rules stored for a set (UTF-8 name), as the sheets read them.
HallRules StoredRules(const TEditorFixture& f, const char* name, std::string* problem = nullptr)
{
    // Opens the file anew on each call, so the answer comes from what the editor has written to
    // the disk and not from what its window still shows.
    TIniFile ini(f.Path, true);
    // The file is in CP932 and the test's literals are UTF-8, so a set's name has to be converted
    // before it can match its key.
    return LoadHallRules(ini, Utf8ToCp932(name), problem);
}

// Asks for the key itself and not for its value, which tells a set without stored rules from one
// whose stored rules equal the defaults.
bool HasRules(const TEditorFixture& f, const char* name)
{
    TIniFile ini(f.Path, true);
    return ini.ValueExists(HallSection, Utf8ToCp932(name));
}

} // namespace

// Each test builds its own fixture, with a settings file in a temporary folder, so the tests share
// no state and can run in any order. Qt Test feeds the rows of a slot ending in _data to the slot
// of the same name without that ending.
class ConditionEditorHallTest : public QObject
{
    Q_OBJECT
private slots:
    void UntouchedPageStoresNothing();
    void StoredAndShownAgain();
    void BadValuesKeepTheWindowOpen_data();
    void BadValuesKeepTheWindowOpen();
    void UnreadableValueIsKept();
    void UnreadableCutIsToldBySetAndField();
    void DeletedSetTakesItsRules();
};

void ConditionEditorHallTest::UntouchedPageStoresNothing()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    e->Controls().OKBtn->click();
    QVERIFY(!e->isVisible());
    QVERIFY(!HasRules(f, "標準"));
    // Not even an empty section may appear: the starting text has none, so OK on an untouched page
    // must not add one.
    QVERIFY(f.FileBytes().find("[hall]") == std::string::npos);
}

void ConditionEditorHallTest::StoredAndShownAgain()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    e->Controls().HallButton->click();
    QCOMPARE(e->Controls().Pages->currentWidget(), e->Controls().HallPage);
    QCOMPARE(e->Controls().LendEdit->value(), 250);
    QVERIFY(!e->Controls().ExchangeEdit->isEnabled());
    QCOMPARE(e->Controls().CutEdit->text(), QStringLiteral("0"));
    e->Controls().LendEdit->setValue(1000);
    e->Controls().CutEdit->setText(QStringLiteral("2.5"));
    e->Controls().ExchangeChk->setChecked(true);
    e->Controls().ExchangeEdit->setText(QStringLiteral("28"));
    e->Controls().ExchangeUnitCombo->setCurrentIndex(1); // balls per 100 yen
    e->Controls().ReplayChk->setChecked(true);
    e->Controls().ReplayCapEdit->setValue(2500);
    e->Controls().ReplayFeeEdit->setText(QStringLiteral("5"));
    // Taken before OK, to show below that storing hall rules leaves the set's entry in section
    // "cond" as it was.
    const std::string classic = f.Stored("cond", "標準").toStdString();
    e->Controls().OKBtn->click();
    QVERIFY(!e->isVisible());

    const HallRules stored = StoredRules(f, "標準");
    QCOMPARE(stored.Lend, 1000);
    QVERIFY(stored.Exchange.has_value());
    // 28 balls per 100 yen are stored as yen per ball, 100 / 28 = 3.571428... The comparison is
    // far finer than four decimals, so a stored 3.5714 would fail here.
    QCOMPARE(*stored.Exchange, 100.0 / 28);
    QVERIFY(stored.Replay);
    QCOMPARE(stored.ReplayCap, 2500);
    QCOMPARE(stored.ReplayFee, 5.0);
    QCOMPARE(stored.Cut, 2.5);
    // The classic value is the classic pages' alone.
    QCOMPARE(f.Stored("cond", "標準").toStdString(), classic);

    // Opens the same editor object again, so the pointer taken at the start stays good.
    f.Open();
    QCOMPARE(e->Controls().LendEdit->value(), 1000);
    QVERIFY(e->Controls().ExchangeChk->isChecked());
    // What was typed as 28 comes back in the first unit, yen per ball, rounded to four decimals
    // for display.
    QCOMPARE(e->Controls().ExchangeEdit->text(), QStringLiteral("3.5714"));
    QCOMPARE(e->Controls().ExchangeUnitCombo->currentIndex(), 0);
    QCOMPARE(e->Controls().ReplayCapEdit->value(), 2500);
    QCOMPARE(e->Controls().CutEdit->text(), QStringLiteral("2.5"));
    // Another set has its own rules: none.
    f.ChooseSet("ホール");
    QCOMPARE(e->Controls().LendEdit->value(), 250);
    QCOMPARE(e->Controls().CutEdit->text(), QStringLiteral("0"));
    QVERIFY(!e->Controls().ReplayChk->isChecked());
}

void ConditionEditorHallTest::BadValuesKeepTheWindowOpen_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("cut");
    // Names the field that must get the focus; it has to be one of the keys of the map in the test
    // below.
    QTest::addColumn<QString>("atFault");
    QTest::newRow("exchange not a number") << "abc"
                                           << "0"
                                           << "0"
                                           << "exchange";
    QTest::newRow("exchange 0") << "0"
                                << "0"
                                << "0"
                                << "exchange";
    QTest::newRow("exchange above 1000 yen") << "1000.5"
                                             << "0"
                                             << "0"
                                             << "exchange";
    // An empty exchange leaves its box unticked, so the fee is the only fault in this row.
    QTest::newRow("fee above 100 %") << ""
                                     << "101"
                                     << "0"
                                     << "fee";
    QTest::newRow("fee not a number") << ""
                                      << "x"
                                      << "0"
                                      << "fee";
    QTest::newRow("fee with a comma") << ""
                                      << "1,x"
                                      << "0"
                                      << "fee";
    QTest::newRow("cut below 0") << ""
                                 << "0"
                                 << "-1"
                                 << "cut";
    // A decimal comma is refused; the stored value itself separates its fields with commas.
    QTest::newRow("cut not a number") << ""
                                      << "0"
                                      << "1,5"
                                      << "cut";
}

void ConditionEditorHallTest::BadValuesKeepTheWindowOpen()
{
    QFETCH(QString, exchange);
    QFETCH(QString, fee);
    QFETCH(QString, cut);
    QFETCH(QString, atFault);
    TEditorFixture f;
    const std::string before = f.FileBytes();
    TForm3* e = f.Open();
    // The focus check further down needs a window that is really on the screen.
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    e->Controls().RateCombo->setEditText(
        QStringLiteral("3.2")); // an edit on another page survives too
    e->Controls().ExchangeChk->setChecked(!exchange.isEmpty());
    e->Controls().ExchangeEdit->setText(exchange);
    e->Controls().ReplayChk->setChecked(true);
    e->Controls().ReplayFeeEdit->setText(fee);
    e->Controls().CutEdit->setText(cut);
    e->Controls().OKBtn->click();
    QVERIFY(e->isVisible());
    QCOMPARE(f.Ui.Messages.size(), size_t(1));
    QVERIFY(f.Ui.Messages[0].Text.startsWith(U("ﾎｰﾙﾙｰﾙに不適切な数値")));
    // The test never presses HallButton, so the refusal itself has to bring up the page with the
    // fault.
    QCOMPARE(e->Controls().Pages->currentWidget(), e->Controls().HallPage);
    const std::map<QString, QWidget*> fields = {
        {QStringLiteral("exchange"), e->Controls().ExchangeEdit},
        {QStringLiteral("fee"), e->Controls().ReplayFeeEdit},
        {QStringLiteral("cut"), e->Controls().CutEdit}};
    QCOMPARE(QApplication::focusWidget(), fields.at(atFault));
    QCOMPARE(e->Controls().CutEdit->text(), cut);
    QCOMPARE(e->Controls().RateCombo->currentText(), QStringLiteral("3.2"));
    // A refused OK writes nothing at all, not even the valid rate edited on the other page.
    QVERIFY(f.FileBytes() == before);
}

void ConditionEditorHallTest::UnreadableValueIsKept()
{
    // The second field, the exchange, is unreadable. The set is the current one, so the message
    // comes as soon as the editor opens.
    const std::string ini = std::string(TwoSetsIni) + "[hall]\r\n標準=250,abc,1,0,0\r\n";
    TEditorFixture f(ini.c_str());
    TForm3* e = f.Open();
    QCOMPARE(f.Ui.Messages.size(), size_t(1));
    QVERIFY(f.Ui.Messages[0].Text.contains(U("標準")));
    QCOMPARE(e->Controls().LendEdit->value(), 250);
    QVERIFY(!e->Controls().ExchangeChk->isChecked());
    e->Controls().OKBtn->click();
    QVERIFY(!e->isVisible());
    // OK without an edit on the page leaves the unreadable text as it stood, so the user can still
    // mend it by hand.
    QCOMPARE(f.Stored("hall", "標準"), QStringLiteral("250,abc,1,0,0"));
}

void ConditionEditorHallTest::UnreadableCutIsToldBySetAndField()
{
    // The cut is the sixth field; the five before it are readable.
    const std::string ini = std::string(TwoSetsIni) + "[hall]\r\nホール=1000,,0,0,0,abc\r\n";
    TEditorFixture f(ini.c_str());
    TForm3* e = f.Open();
    // The current set has no hall entry, so nothing is told until the faulty set is chosen.
    QVERIFY(f.Ui.Messages.empty());
    f.ChooseSet("ホール");
    QCOMPARE(f.Ui.Messages.size(), size_t(1));
    QVERIFY(f.Ui.Messages[0].Text.contains(U("ホール")));
    QVERIFY(f.Ui.Messages[0].Text.contains(U("削りは")));
    QCOMPARE(e->Controls().CutEdit->text(), QStringLiteral("0"));
    // The file says 1000, yet the default 250 shows: one unreadable field drops the whole entry,
    // not just the cut.
    QCOMPARE(e->Controls().LendEdit->value(), 250);
}

void ConditionEditorHallTest::DeletedSetTakesItsRules()
{
    // An entry of five fields, without the cut, is still read, as the 1000 below shows.
    const std::string ini = std::string(TwoSetsIni) + "[hall]\r\nホール=1000,,0,0,0\r\n";
    TEditorFixture f(ini.c_str());
    TForm3* e = f.Open();
    f.ChooseSet("ホール");
    QCOMPARE(e->Controls().LendEdit->value(), 1000);
    // The answer must be queued before the click, because the deletion asks its question while the
    // click is being handled.
    f.Ui.MessageAnswers.push_back(MsgResult::Ok);
    e->Controls().DelCond->click();
    // OK is not pressed, so the deletion reaches the file at once. Rules left behind would pass to
    // a later set of the same name, since the name is the key.
    QVERIFY(!HasRules(f, "ホール"));
}

// Supplies main() with a QApplication and runs the private slots. The .moc file must be included
// after the class, because a Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ConditionEditorHallTest)
#include "ConditionEditorHallTest.moc"
