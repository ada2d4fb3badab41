// The machine-spec editor: filling, the linked fields, the limiter, the Insert key, the
// calculation aid, OK and cancel, help topics.
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <map>
#include <memory>

#include "MachineEditorSupport.h"
#include "UpDownSupport.h"
#include "library/MachineEditAid.h"
#include "platform/ConvertError.h"
#include "ui/editors/MachineEditor.h"
#include "ui/platform/ScriptedUiServices.h"

namespace
{

// Field order, as the stored lines below confirm: name, Ratio, Dedama, Sidou, Bairitsu, type
// index, Totunyu, Uwanose, Kakuhen, Zougen, KeizokuMode, Keizoku, limit, Omake. Dedama (2300)
// differs from Kakuhen (1500) and Totunyu (0.500) from Keizoku (0.800), so a link that left its
// copy in the target field after filling would show up.
const char* const LineCr = "CR新基準,359.0,2300,6,1.940,3,0.500,1,1500,0,1,0.800,5,0";
// Limit 9999 is the value that ticks LimitChk, KeizokuMode 0 goes with a rate other than 0
// (0.300), and Zougen is negative, so this machine serves the tests of those three cases.
const char* const LineAbc = "ABC,99.9,1000,5,1.500,1,0.250,0,1000,-50,0,0.300,9999,100";
// Zougen 3000 lies above the spinner's upper end of 2400; the other values are ordinary, so a
// changed line can only come from how that field is handled.
const char* const LineXyz = "XYZ,319.7,2000,4,2.000,3,0.600,1,2000,3000,1,0.600,10,0";

// One text covers several refusals: a name already taken, an empty name and a number that parses
// but is out of range. A text that is no number, or a name with unusable characters, gets a
// message of its own.
const char* const StoreFailed = "ﾃﾞｰﾀ更新に失敗しました。機種名の重複、またはﾃﾞｰﾀが不適切です。";

} // namespace

// Drives the editor dialog TForm6 through its real widgets against a library loaded from a scratch
// file. Each test, and each row of a data-driven test, gets a new folder, library and scripted UI
// from init, so a stored change never reaches the next one. A test opens the dialog with Open,
// edits or clicks, then checks the fields, the recorded messages and the line held in Library.
// Nothing is read back from disk: the outcome of OK is judged by the library's lines and its
// Modified flag.
class MachineEditorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TScratchLibrary> Scratch;
    // The dialogs work directly on this object, so it has to outlive them; they are locals of the
    // tests and are gone before cleanup resets it.
    std::unique_ptr<TPFile> Library;
    std::unique_ptr<ScopedScriptedUi> Scripted;

    // The messages and help topics recorded since init; a test that expects silence checks that
    // Messages is empty.
    ScriptedUiServices& Services() { return Scripted->Services; }

    // Selects the machine of the sample file named nameUtf8 and opens an editor on it.
    std::unique_ptr<TForm6> Open(const char* nameUtf8, int mode = 1)
    {
        // Looks the line up by name because the library's order is not that of the file: ABC is
        // written second, yet CancelEscAndEnterRunTheUndo finds it at index 0. A name that is
        // absent, or a machine that cannot be selected, gives a null pointer.
        int line = LineOf(*Library, 0, nameUtf8);
        if (line < 0 || !Library->SelectMachine(0, line))
            return nullptr;
        // The machine must be selected before the dialog is built, since the dialog is given the
        // library and no line number.
        auto form = std::make_unique<TForm6>(*Library, 10);
        // Mode 1 updates the selected machine, mode 0 adds a new one; the rows of
        // OkRefusesAnotherMachinesName rely on the difference.
        form->SetEditMode(mode);
        // A window that was never shown counts as hidden, so without this the later isHidden
        // checks would pass even if OK or Cancel did nothing.
        form->show();
        return form;
    }

private slots:
    // Qt Test calls this before each test function and each data row, and skips the test when a
    // check in here fails.
    void init()
    {
        // The scripted UI comes first and cleanup releases it last, so the library's whole life,
        // loading included, falls within it.
        Scripted = std::make_unique<ScopedScriptedUi>();
        Scratch = std::make_unique<TScratchLibrary>();
        Scratch->WriteFile(QStringLiteral("m.txt"), {LineCr, LineAbc, LineXyz});
        Library = std::make_unique<TPFile>(Scratch->SettingsPath());
        QVERIFY(Library->LoadLibraryFile(Scratch->LibraryPath(QStringLiteral("m.txt")),
                                         OpenMode::Read));
        // File 0 is the one just loaded; the tests address it by that index and count on its three
        // machines.
        QCOMPARE(Library->Lines(0).Count(), 3);
    }
    // Runs after each test and data row, also after a failed one.
    void cleanup()
    {
        // The library goes before the folder, because destroying TScratchLibrary deletes the
        // directory with the settings and machine files the library was opened on.
        Library.reset();
        Scratch.reset();
        Scripted.reset();
    }

    // Filling sets Dedama and Totunyu, whose links write into Kakuhen and Keizoku; the stored
    // values of those two must win in the end. Typing later makes the links overwrite them again.
    void FillsEveryFieldAndTheLinksKeepTheStoredValues()
    {
        auto form = Open("CR新基準");
        QVERIFY(form);
        QCOMPARE(form->Controls().NameEdit->text(), QString::fromUtf8("CR新基準"));
        QCOMPARE(form->Controls().RatioEdit->text(), QStringLiteral("359.0"));
        QCOMPARE(form->Controls().DedamaEdit->text(), QStringLiteral("2300"));
        QCOMPARE(form->Controls().SidouEdit->text(), QStringLiteral("6"));
        QCOMPARE(form->Controls().TypeCombo->currentIndex(), 3);
        QCOMPARE(form->Controls().TotunyuEdit->text(), QStringLiteral("0.500"));
        // The links copied at filling, then the stored values were put in.
        QCOMPARE(form->Controls().KakuhenEdit->text(), QStringLiteral("1500"));
        QCOMPARE(form->Controls().KeizokuEdit->text(), QStringLiteral("0.800"));
        QCOMPARE(form->Controls().UwanoseEdit->text(), QStringLiteral("1"));
        QCOMPARE(form->Controls().KeizokuCombo->currentIndex(), 1);
        QCOMPARE(form->Controls().LimitEdit->text(), QStringLiteral("5"));
        // The box is ticked for a stored limit of 9999 only; 5 is an ordinary limit and leaves it
        // clear.
        QVERIFY(!form->Controls().LimitChk->isChecked());
        QCOMPARE(form->Controls().OmakeEdit->text(), QStringLiteral("0"));
        QCOMPARE(form->Controls().PageControl1->currentIndex(), 0);

        // Typing overwrites the linked fields.
        form->Controls().DedamaEdit->clear();
        // The keys arrive one at a time, so the link runs on every change and Kakuhen ends with
        // the complete text.
        QTest::keyClicks(form->Controls().DedamaEdit, QStringLiteral("2400"));
        QCOMPARE(form->Controls().KakuhenEdit->text(), QStringLiteral("2400"));
        form->Controls().TotunyuEdit->clear();
        QTest::keyClicks(form->Controls().TotunyuEdit, QStringLiteral("0.6"));
        // The link copies the text as typed: 0.6 stays 0.6 and is not padded to 0.600.
        QCOMPARE(form->Controls().KeizokuEdit->text(), QStringLiteral("0.6"));
    }

    // Picking mode 0 by hand puts 0.000 into the continuation rate, while filling the dialog with
    // a machine already in mode 0 must leave its stored rate alone, or merely opening and
    // confirming such a machine would change it.
    void ReDrawChoiceSetsTheContinuationRateOnlyWhenChosen()
    {
        // KeizokuMode 0 chosen at filling does not count as the user's choice.
        auto form = Open("ABC");
        QCOMPARE(form->Controls().KeizokuCombo->currentIndex(), 0);
        QCOMPARE(form->Controls().KeizokuEdit->text(), QStringLiteral("0.300"));

        // This machine starts in mode 1 with a rate of 0.800, so one key press up reaches mode 0
        // and the rate visibly changes.
        form = Open("CR新基準");
        form->Controls().KeizokuCombo->setFocus();
        QTest::keyClick(form->Controls().KeizokuCombo, Qt::Key_Up); // 毎回 -> 再抽選なし
        QCOMPARE(form->Controls().KeizokuCombo->currentIndex(), 0);
        QCOMPARE(form->Controls().KeizokuEdit->text(), QStringLiteral("0.000"));
        // The zero is only a proposal: the field stays open for typing another rate.
        QVERIFY(form->Controls().KeizokuEdit->isEnabled() &&
                !form->Controls().KeizokuEdit->isReadOnly());
        // Two steps down go from 0 through 1 to 2. Neither brings back the earlier 0.800; the rate
        // keeps its 0.000.
        QTest::keyClick(form->Controls().KeizokuCombo, Qt::Key_Down);
        QTest::keyClick(form->Controls().KeizokuCombo, Qt::Key_Down); // 権利終了時
        QCOMPARE(form->Controls().KeizokuCombo->currentIndex(), 2);
        QCOMPARE(form->Controls().KeizokuEdit->text(), QStringLiteral("0.000"));
    }

    // Ticking the box writes 9999 and locks the field; clearing it unlocks the field and proposes
    // 5. The number held before is not remembered.
    void LimiterCheckBoxSwitchesBetween9999And5()
    {
        auto form = Open("ABC");
        // The limiter sits on the last page, which has to be in front for the simulated mouse
        // clicks to reach a visible check box.
        form->Controls().PageControl1->setCurrentIndex(2);
        QVERIFY(form->Controls().LimitChk->isChecked());
        QVERIFY(!form->Controls().LimitEdit->isEnabled());
        QCOMPARE(form->Controls().LimitEdit->text(), QStringLiteral("9999"));
        QTest::mouseClick(form->Controls().LimitChk, Qt::LeftButton);
        QVERIFY(form->Controls().LimitEdit->isEnabled());
        QCOMPARE(form->Controls().LimitEdit->text(), QStringLiteral("5"));
        QTest::mouseClick(form->Controls().LimitChk, Qt::LeftButton);
        QVERIFY(!form->Controls().LimitEdit->isEnabled());
        QCOMPARE(form->Controls().LimitEdit->text(), QStringLiteral("9999"));
    }

    // Every press puts CR in front and the setting text behind whatever the field holds, without
    // checking whether they are there already. With Shift the key does the same instead of the
    // line edit's usual paste.
    void InsertKeyWrapsTheNameEachTime()
    {
        auto form = Open("ABC");
        QTest::keyClick(form->Controls().NameEdit, Qt::Key_Insert);
        QCOMPARE(form->Controls().NameEdit->text(), QString::fromUtf8("CRABC(設定3）"));
        QTest::keyClick(form->Controls().NameEdit, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(form->Controls().NameEdit->text(), QString::fromUtf8("CRCRABC(設定3）(設定3）"));
        // The letter lands at the very end, so wrapping must leave the cursor behind the added
        // text.
        QTest::keyClick(form->Controls().NameEdit, Qt::Key_X);
        QCOMPARE(form->Controls().NameEdit->text(), QString::fromUtf8("CRCRABC(設定3）(設定3）x"));
    }

    // A stored Zougen beyond the spinner's range is shown and kept by a plain OK; moving the
    // spinner starts from the nearer end.
    void ZougenBeyondTheSpinnerIsKeptUntilMoved()
    {
        // Only OK is pressed here. Had the spinner's clamped position been stored instead of the
        // field's text, the line would hold 2400 and not 3000.
        auto form = Open("XYZ");
        QCOMPARE(form->Controls().ZougenEdit->text(), QStringLiteral("3000"));
        form->OkButtonClick();
        // The line is looked up by name again after each OK, as storing may place it elsewhere.
        int line = LineOf(*Library, 0, "XYZ");
        QCOMPARE(LineText(*Library, 0, line),
                 QStringLiteral("XYZ,319.7,2000,4,2.000,3,0.600,1,2000,3000,1,0.600,10,0"));
        QVERIFY(Services().Messages.empty());

        form = Open("XYZ");
        // One step down starts from the upper end, not from the shown value: 3000 is taken as
        // 2400, and 2400 − 50 = 2350.
        ClickArrow(form->Controls().ud2, false);
        QCOMPARE(form->Controls().ZougenEdit->text(), QStringLiteral("2350"));
        form->OkButtonClick();
        line = LineOf(*Library, 0, "XYZ");
        QCOMPARE(LineText(*Library, 0, line),
                 QStringLiteral("XYZ,319.7,2000,4,2.000,3,0.600,1,2000,2350,1,0.600,10,0"));

        // The spinner steps by 50 and stops at its ends.
        form = Open("ABC");
        form->Controls().PageControl1->setCurrentIndex(2);
        QCOMPARE(form->Controls().ZougenEdit->text(), QStringLiteral("-50"));
        ClickArrow(form->Controls().ud2, false);
        QCOMPARE(form->Controls().ZougenEdit->text(), QStringLiteral("-100"));
        // From −2390 a full step would reach −2440; the lower end cuts it to −2400, and a further
        // click stays there.
        form->Controls().ud2->SetPosition(-2390);
        ClickArrow(form->Controls().ud2, false);
        QCOMPARE(form->Controls().ud2->Position(), -2400);
        ClickArrow(form->Controls().ud2, false);
        QCOMPARE(form->Controls().ud2->Position(), -2400);
        // The arrow keys in the read-only field step it as well.
        form->Controls().ZougenEdit->setFocus();
        // One step up from the lower end: −2400 + 50 = −2350.
        QTest::keyClick(form->Controls().ZougenEdit, Qt::Key_Up);
        QCOMPARE(form->Controls().ZougenEdit->text(), QStringLiteral("-2350"));
    }

    // Button3 opens and closes the calculation aid. On opening, all shares are 0, yet each spinner
    // is enabled: rows are greyed only once a share has been counted.
    void AidPanelTogglesAndStartsAfresh()
    {
        auto form = Open("CR新基準");
        form->Controls().PageControl1->setCurrentIndex(1);
        QVERIFY(!form->Controls().Panel1->isVisible());
        QTest::mouseClick(form->Controls().Button3, Qt::LeftButton);
        QVERIFY(form->Controls().Panel1->isVisible());
        for (int i = 0; i < 6; ++i) {
            QVERIFY(!form->Controls().cb[i]->isChecked());
            QCOMPARE(form->Controls().udf[i]->Position(), 0);
            QVERIFY(form->Controls().udf[i]->isEnabled());
            QCOMPARE(form->Controls().fwr[i]->text(), QStringLiteral("-"));
        }
        // The first row has no number of spins but a fixed text; the rows after it hold editable
        // spin counts, here checked at both ends of the list.
        QCOMPARE(form->Controls().fwc[0]->text(), QString::fromUtf8("次回迄"));
        QCOMPARE(form->Controls().fwc[1]->text(), QStringLiteral("100"));
        QCOMPARE(form->Controls().fwc[4]->text(), QStringLiteral("10"));
        QCOMPARE(form->Controls().fwc[5]->text(), QStringLiteral("0"));
        QTest::mouseClick(form->Controls().Button3, Qt::LeftButton);
        QVERIFY(!form->Controls().Panel1->isVisible());
    }

    // A click on a share spinner or its check box recounts the total at once, rewrites each row's
    // share as part/total and greys the rows whose share is 0.
    void ShareSpinnerClickRecountsAndGreysTheOtherRows()
    {
        auto form = Open("CR新基準");
        form->Controls().PageControl1->setCurrentIndex(1);
        form->Button3Click();
        // Row numbers passed to RowLit start at 1, the control arrays at 0: udf[2] is row 3, which
        // is why the loop below leaves out 3.
        ClickArrow(form->Controls().udf[2], true);
        QCOMPARE(form->Controls().fwr[2]->text(), QStringLiteral("1/1"));
        QCOMPARE(form->Controls().ShareTotal, 1);
        for (int row : {1, 2, 4, 5, 6}) {
            QVERIFY2(!form->RowLit(row), qPrintable(QStringLiteral("row %1").arg(row)));
            QVERIFY(!form->Controls().udf[row - 1]->isEnabled());
            QCOMPARE(form->Controls().fwr[row - 1]->text(), QStringLiteral("-"));
        }
        QVERIFY(form->RowLit(3));
        // Raising a share with the spinner does not tick the row's box.
        for (QCheckBox* box : form->Controls().cb)
            QVERIFY(!box->isChecked());

        // Ticking gives the row a share of 1 even though its spinner is greyed: the total becomes
        // 2, so rows 1 and 3 both read 1/2.
        QTest::mouseClick(form->Controls().cb[0], Qt::LeftButton);
        QCOMPARE(form->Controls().fwr[0]->text(), QStringLiteral("1/2"));
        QCOMPARE(form->Controls().fwr[2]->text(), QStringLiteral("1/2"));
        QVERIFY(form->RowLit(1));
        QVERIFY(form->Controls().udf[0]->isEnabled());

        // Unticking sets the share to 0 and greys the row.
        QTest::mouseClick(form->Controls().cb[0], Qt::LeftButton);
        QCOMPARE(form->Controls().fwr[0]->text(), QStringLiteral("-"));
        QCOMPARE(form->Controls().fwr[2]->text(), QStringLiteral("1/1"));
        QVERIFY(!form->RowLit(1));
        QVERIFY(!form->Controls().udf[0]->isEnabled());
    }

    // Button6 turns the shares into an entry rate and writes it into Totunyu; Keizoku follows and
    // loses its stored 0.800.
    void RecalculateGivesTheEntryRate()
    {
        auto form = Open("CR新基準");
        form->Controls().PageControl1->setCurrentIndex(1);
        form->Button3Click();
        // Every share 0: the result is 0 and the rows stay as they were.
        form->Button6Click();
        QCOMPARE(form->Controls().TotunyuEdit->text(), QStringLiteral("0.000"));
        QCOMPARE(form->Controls().KeizokuEdit->text(), QStringLiteral("0.000"));
        // A total of 0 must not grey the rows, or no spinner would be left enabled to enter a
        // first share.
        for (int row = 1; row <= 6; ++row) {
            QVERIFY2(form->RowLit(row), qPrintable(QStringLiteral("row %1").arg(row)));
            QVERIFY(form->Controls().udf[row - 1]->isEnabled());
            QCOMPARE(form->Controls().fwr[row - 1]->text(), QStringLiteral("-"));
        }

        // Row 1 and row 2 (100 spins) at one share each, at 1 in 359: 0.62171.
        QTest::mouseClick(form->Controls().cb[0], Qt::LeftButton);
        // The first tick has greyed row 2, but its box still responds. The rate is then 1/2 × 1 +
        // 1/2 × (1 − (358/359)^100) = 0.5 + 0.5 × 0.24342 = 0.62171, shown with three decimals.
        QTest::mouseClick(form->Controls().cb[1], Qt::LeftButton);
        QTest::mouseClick(form->Controls().Button6, Qt::LeftButton);
        QCOMPARE(form->Controls().TotunyuEdit->text(), QStringLiteral("0.622"));
        QCOMPARE(form->Controls().KeizokuEdit->text(), QStringLiteral("0.622"));
        QVERIFY(Services().Messages.empty());
    }

    // A key press moves a share spinner without the recount a mouse click causes, so Button6 has
    // to count the shares itself before it calculates.
    void RecalculateCountsASpinnerMovedFromTheKeyboard()
    {
        auto form = Open("CR新基準");
        form->Controls().PageControl1->setCurrentIndex(1);
        form->Button3Click();
        QTest::mouseClick(form->Controls().cb[0], Qt::LeftButton);
        QTest::mouseClick(form->Controls().cb[1], Qt::LeftButton);
        form->Controls().udf[1]->setFocus();
        QTest::keyClick(form->Controls().udf[1], Qt::Key_Up); // row 2: share 2, not yet counted
        // The label still shows the old count, which proves that the total is out of date when
        // Button6 is pressed.
        QCOMPARE(form->Controls().fwr[1]->text(), QStringLiteral("1/2"));
        // 1/3 + 2/3 × (1 − (358/359)^100), not 1/2 + 2/2 × (...) with the old total.
        form->Button6Click();
        // 0.33333 + 0.66667 × 0.24342 = 0.49561. With the old total of 2 the field would show
        // 0.743.
        QCOMPARE(form->Controls().TotunyuEdit->text(), QStringLiteral("0.496"));
        QCOMPARE(form->Controls().fwr[1]->text(), QStringLiteral("2/3"));
    }

    // A ratio below 1 and a negative spin count are numbers, but get the same message as plain
    // text: odds of 1 in less than 1 and fewer than 0 spins have no meaning in the formula.
    void RecalculateRefusesTextsThatAreNoNumberOfIt_data()
    {
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("row6");
        QTest::addColumn<QString>("message");
        QTest::newRow("ratio text") << "abc"
                                    << "0"
                                    << "'abc' は浮動小数点数ではありません";
        QTest::newRow("ratio 0") << "0"
                                 << "0"
                                 << "'0' は浮動小数点数ではありません";
        QTest::newRow("ratio below 1") << "0.5"
                                       << "0"
                                       << "'0.5' は浮動小数点数ではありません";
        QTest::newRow("row 6 text") << "359"
                                    << "x1"
                                    << "'x1' は浮動小数点数ではありません";
        QTest::newRow("row 6 negative") << "359"
                                        << "-5"
                                        << "'-5' は浮動小数点数ではありません";
    }
    void RecalculateRefusesTextsThatAreNoNumberOfIt()
    {
        QFETCH(QString, ratio);
        QFETCH(QString, row6);
        QFETCH(QString, message);
        auto form = Open("CR新基準");
        // One share has to be set, since with a total of 0 the spin counts are not read and the
        // row 6 cases would raise no message. Row 6 itself keeps share 0 and is still checked.
        form->Controls().cb[0]->click();
        form->Controls().RatioEdit->setText(ratio);
        form->Controls().fwc[5]->setText(row6);
        form->Button6Click();
        // 0.500 is the stored value: a refused calculation leaves the entry rate as it was.
        QCOMPARE(form->Controls().TotunyuEdit->text(), QStringLiteral("0.500"));
        QCOMPARE(Services().Messages.size(), size_t(1));
        QCOMPARE(Services().Messages[0].Text, message);
    }

    // Cases for ComputeEntryRate without the dialog. Rows 3 to 5 always use 50, 20 and 10 spins;
    // the data sets the counts of rows 2 and 6 only.
    void EntryRateOfADistribution_data()
    {
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QList<int>>("shares");
        QTest::addColumn<QString>("row2");
        QTest::addColumn<QString>("row6");
        QTest::addColumn<double>("rate"); // -1: a conversion error
        QTest::newRow("worked example") << "359" << QList<int>{1, 1, 0, 0, 0, 0} << "100"
                                        << "0" << 0.62171;
        // 1/2 × 1 + 1/2 × (1 − (358/359)^0) = 0.5
        QTest::newRow("row 6 of 0 spins") << "359" << QList<int>{1, 0, 0, 0, 0, 1} << "100"
                                          << "0" << 0.5;
        // At 1 in 1 the chance to miss is 0, so the rate is 3/3 × (1 − 0^5) = 1.
        QTest::newRow("1 in 1 hits at once") << "1" << QList<int>{0, 3, 0, 0, 0, 0} << "5"
                                             << "0" << 1.0;
        // This row and the next belong together: with no share at all the unreadable counts are
        // ignored and the rate is 0, but a single share anywhere makes every count be read, even
        // that of a row with share 0.
        QTest::newRow("total 0 reads no spin count") << "359" << QList<int>{0, 0, 0, 0, 0, 0} << "x"
                                                     << "x" << 0.0;
        QTest::newRow("a share-0 row is read") << "359" << QList<int>{1, 0, 0, 0, 0, 0} << "100"
                                               << "x" << -1.0;
    }
    void EntryRateOfADistribution()
    {
        QFETCH(QString, ratio);
        QFETCH(QList<int>, shares);
        QFETCH(QString, row2);
        QFETCH(QString, row6);
        QFETCH(double, rate);
        // The target has room for AidRows shares, so a data row must not list more; fewer would
        // leave the rest at 0.
        std::array<int, AidRows> s{};
        std::copy(shares.begin(), shares.end(), s.begin());
        // These strings must stay alive through the calls below, because spins only holds views of
        // their characters.
        const std::string r2 = row2.toStdString(), r6 = row6.toStdString();
        // One entry fewer than there are shares: row 1 has no spin count, so spins[0] belongs to
        // row 2.
        const std::array<std::string_view, AidRows - 1> spins{r2, "50", "20", "10", r6};
        if (rate < 0) {
            QVERIFY_THROWS_EXCEPTION(EConvertError,
                                     ComputeEntryRate(ratio.toStdString(), s, spins));
            return;
        }
        // The expected rates are given to five decimals, so half a unit of the last one is
        // allowed.
        QVERIFY(std::abs(ComputeEntryRate(ratio.toStdString(), s, spins) - rate) < 5e-6);
    }

    // Changes each field the dialog shows and compares the whole stored line, so a value written
    // to the wrong place is found.
    void OkStoresEveryFieldInUpdateMode()
    {
        auto form = Open("CR新基準");
        form->Controls().NameEdit->setText(QString::fromUtf8("CR新基準改"));
        form->Controls().RatioEdit->setText(QStringLiteral("315.5"));
        form->Controls().DedamaEdit->setText(QStringLiteral("2000")); // Kakuhen follows
        ClickArrow(form->Controls().ud6, false);                      // Sidou 5
        form->Controls().TypeCombo->setCurrentIndex(4);
        form->Controls().TotunyuEdit->setText(QStringLiteral("0.65"));
        form->Controls().PageControl1->setCurrentIndex(2);
        ClickArrow(form->Controls().ud1, true); // Uwanose 2
        ClickArrow(form->Controls().ud2, true); // Zougen 50
        // Must come after the Totunyu edit above, whose link would otherwise replace 0.7 with
        // 0.65.
        form->Controls().KeizokuEdit->setText(QStringLiteral("0.7"));
        // Choosing mode 2 leaves the rate just entered alone; mode 0 would have set it to 0.000.
        form->Controls().KeizokuCombo->setCurrentIndex(2);
        form->Controls().LimitChk->click();
        form->Controls().OmakeEdit->setText(QStringLiteral("100"));
        QTest::mouseClick(form->Controls().OkButton, Qt::LeftButton);

        QVERIFY(form->isHidden());
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QVERIFY(Services().Messages.empty());
        // Still three machines and the old name gone: the renamed machine replaced its line and
        // was not added as a new one.
        QCOMPARE(Library->Lines(0).Count(), 3);
        QCOMPARE(LineOf(*Library, 0, "CR新基準"), -1);
        int line = LineOf(*Library, 0, "CR新基準改");
        // The library's selection follows the machine to the line it has under its new name.
        QCOMPARE(Library->CurrentRecord(), line);
        // Bairitsu is not shown and is stored as the machine had it.
        QCOMPARE(
            LineText(*Library, 0, line),
            QString::fromUtf8("CR新基準改,315.5,2000,5,1.940,4,0.650,2,2000,50,2,0.700,9999,100"));
        QVERIFY(Library->Modified());
    }

    // The odds as a maker's sheet prints them and numbers from an input method store their values.
    void OkReadsTypedNumbers()
    {
        // Odds written as 1/315.5 store 315.5; full-width digits, comma and point count as their
        // plain forms, and blanks around a number, the full-width one included, are dropped. The
        // stored line holds plain numbers only.
        auto form = Open("CR新基準");
        form->Controls().RatioEdit->setText(QString::fromUtf8("1/315.5"));
        form->Controls().DedamaEdit->setText(QString::fromUtf8("２，０００"));
        form->Controls().TotunyuEdit->setText(QString::fromUtf8("　０．６５ "));
        QTest::mouseClick(form->Controls().OkButton, Qt::LeftButton);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QVERIFY(Services().Messages.empty());
        const QString line = LineText(*Library, 0, LineOf(*Library, 0, "CR新基準"));
        QVERIFY2(line.startsWith(QString::fromUtf8("CR新基準,315.5,2000,")), qPrintable(line));
        QVERIFY2(line.contains(QString::fromUtf8(",0.650,")), qPrintable(line));
    }

    // A name may be stored if no other machine of the file has it. Updating under the machine's
    // own name is no duplicate, adding under that same name is. The comparison is case-sensitive,
    // so abc can stand beside ABC.
    void OkRefusesAnotherMachinesName_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        QTest::newRow("add, a name of the file") << 0 << "ABC" << false;
        QTest::newRow("add, differing in case") << 0 << "abc" << true;
        QTest::newRow("update, another's name") << 1 << "XYZ" << false;
        QTest::newRow("update, its own name") << 1 << "ABC" << true;
        QTest::newRow("empty name") << 0 << "" << false;
    }
    void OkRefusesAnotherMachinesName()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(bool, stored);
        auto form = Open("ABC", mode);
        form->Controls().NameEdit->setText(name);
        // Changes Omake from 100 to 50, so that even an update under the same name alters the line
        // and the comparison with before can tell that it was stored.
        form->Controls().OmakeEdit->setText(QStringLiteral("50"));
        // Plain auto takes a copy; a reference could follow the library's own changes and would
        // then compare equal to itself.
        const auto before = Library->Lines(0);
        form->OkButtonClick();
        QCOMPARE(form->isHidden(), stored);
        if (stored) {
            QVERIFY(Services().Messages.empty());
            QVERIFY(Library->Modified());
            QVERIFY(!(Library->Lines(0) == before));
        } else {
            QCOMPARE(Services().Messages.size(), size_t(1));
            QCOMPARE(Services().Messages[0].Text, QString::fromUtf8(StoreFailed));
            QVERIFY(Library->Lines(0) == before);
            QVERIFY(!Library->Modified());
            // After a refusal the dialog stays open with the cursor in the name field and the
            // edits untouched, ready for correction.
            QCOMPARE(form->focusWidget(), form->Controls().NameEdit);
            QCOMPARE(form->Controls().NameEdit->text(), name);
            QCOMPARE(form->Controls().OmakeEdit->text(), QStringLiteral("50"));
        }
    }

    // A value that cannot be stored keeps the dialog open with every edit, the focus on the
    // value to correct, on its page.
    void OkRefusesWhatTheFileCannotHold_data()
    {
        // An empty field entry means that the name itself is the bad value. The page column is the
        // page the dialog must bring to the front, which is the one holding the bad field.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::newRow("not a number") << "ABC"
                                      << "DedamaEdit"
                                      << "12a"
                                      << "'12a' は数値ではありません" << 0;
        QTest::newRow("not a decimal, last page") << "ABC"
                                                  << "KeizokuEdit"
                                                  << "0.x"
                                                  << "'0.x' は浮動小数点数ではありません" << 2;
        QTest::newRow("comma in the name") << "A,B"
                                           << ""
                                           << ""
                                           << "機種名にｶﾝﾏ（,）は使えません。" << 0;
        QTest::newRow("line end in the name") << "A\nB"
                                              << ""
                                              << ""
                                              << "機種名に制御文字は使えません。" << 0;
        QTest::newRow("leading blank") << " AB"
                                       << ""
                                       << ""
                                       << "機種名の先頭に空白は使えません。" << 0;
        QTest::newRow("not Shift-JIS") << "AB\u20ac"
                                       << ""
                                       << ""
                                       << "機種名の「€」はShift-JISで表せない文字です。" << 0;
        QTest::newRow("too long") << QString(190, u'W') << ""
                                  << ""
                                  << "機種名が長すぎます。" << 0;
        // 0 parses as a number and is refused by the range only, hence the general message and not
        // the one that quotes the text.
        QTest::newRow("out of range") << "ABC"
                                      << "DedamaEdit"
                                      << "0" << StoreFailed << 0;
        QTest::newRow("out of range, second page") << "ABC"
                                                   << "TotunyuEdit"
                                                   << "1.5" << StoreFailed << 1;
        QTest::newRow("name taken") << "XYZ"
                                    << ""
                                    << "" << StoreFailed << 0;
    }
    void OkRefusesWhatTheFileCannotHold()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, page);
        auto form = Open("ABC");
        form->Controls().NameEdit->setText(name);
        form->Controls().OmakeEdit->setText(QStringLiteral("50"));
        // Maps the field column to its line edit. at throws for a name missing here, so a new data
        // row with another field needs an entry.
        const std::map<QString, QLineEdit*> fields = {
            {QStringLiteral(""), form->Controls().NameEdit},
            {QStringLiteral("DedamaEdit"), form->Controls().DedamaEdit},
            {QStringLiteral("TotunyuEdit"), form->Controls().TotunyuEdit},
            {QStringLiteral("KeizokuEdit"), form->Controls().KeizokuEdit}};
        QLineEdit* bad = fields.at(field);
        if (!field.isEmpty())
            bad->setText(text);
        // A copy of the lines before OK, to prove that a refusal changes nothing.
        const auto before = Library->Lines(0);
        form->OkButtonClick();
        QVERIFY(form->isVisible());
        QCOMPARE(Services().Messages.size(), size_t(1));
        QCOMPARE(Services().Messages[0].Text, message);
        QVERIFY(Library->Lines(0) == before);
        QVERIFY(!Library->Modified());
        // Together with the page check: focus on a field of a page in the background would leave
        // the user without a visible place to correct.
        QCOMPARE(form->focusWidget(), bad);
        QCOMPARE(form->Controls().PageControl1->currentIndex(), page);
        QCOMPARE(form->Controls().NameEdit->text(), name);
        QCOMPARE(form->Controls().OmakeEdit->text(), QStringLiteral("50"));

        // Corrected, the same dialog stores it.
        form->Controls().NameEdit->setText(QStringLiteral("ABC"));
        if (!field.isEmpty())
            bad->setText(field == QStringLiteral("DedamaEdit") ? QStringLiteral("1000")
                                                               : QStringLiteral("0.300"));
        form->OkButtonClick();
        QVERIFY(form->isHidden());
        // Still the one message of the refusal: the second OK added none.
        QCOMPARE(Services().Messages.size(), size_t(1));
        QVERIFY(Library->Modified());
    }

    // Cancel and Esc run the undo; Enter is OK, the default button.
    void CancelEscAndEnterRunTheUndo()
    {
        int undone = 0;
        // Opens a new dialog, makes an unsaved edit and closes it in the given way. The callback
        // only counts, so the test sees that each way of cancelling calls it exactly once and ends
        // as Rejected.
        auto run = [&](auto&& close) {
            auto form = Open("ABC");
            form->Controls().OmakeEdit->setText(QStringLiteral("50"));
            form->SetOnCancel([&undone] { ++undone; });
            close(*form);
            QVERIFY(form->isHidden());
            QCOMPARE(form->result(), int(QDialog::Rejected));
        };
        run([](TForm6& f) { QTest::mouseClick(f.Controls().Button2, Qt::LeftButton); });
        run([](TForm6& f) { QTest::keyClick(&f, Qt::Key_Escape); });
        QCOMPARE(undone, 2);
        QCOMPARE(LineOf(*Library, 0, "ABC"), 0);

        auto form = Open("ABC");
        form->SetOnCancel([&undone] { ++undone; });
        form->Controls().OmakeEdit->setText(QStringLiteral("50"));
        QVERIFY(form->Controls().OkButton->isDefault() && !form->Controls().Button2->isDefault());
        form->Controls().DedamaEdit->setFocus();
        // Return typed in a line edit reaches the dialog's default button, so it stores as OK does
        // and the undo count stays at 2.
        QTest::keyClick(form->Controls().DedamaEdit, Qt::Key_Return);
        QVERIFY(form->isHidden());
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(undone, 2);
        // Omake is the last field of a line, so the edit appears at its end.
        QVERIFY(LineText(*Library, 0, LineOf(*Library, 0, "ABC")).endsWith(QStringLiteral(",50")));
    }

    // Tab walks every page top to bottom, and left to right along a row.
    void TabOrderFollowsTheScreen()
    {
        // The aid panel is opened first because its controls are skipped by the visibility test
        // below while it is closed.
        auto form = Open("ABC");
        form->Button3Click();
        for (int page = 0; page < form->Controls().PageControl1->count(); ++page) {
            form->Controls().PageControl1->setCurrentIndex(page);
            QWidget* pageWidget = form->Controls().PageControl1->widget(page);
            // Computes the positions now; a page just brought forward may not have been laid out
            // yet, and the comparison needs the final geometry.
            pageWidget->layout()->activate();
            form->Controls().Panel1->layout()->activate();
            QList<QWidget*> chain;
            // From the page tabs to OK, which ends every page.
            for (QWidget* w = form->Controls().PageControl1->nextInFocusChain();
                 w != form->Controls().OkButton; w = w->nextInFocusChain())
                if (pageWidget->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
                    w->isVisibleTo(form.get()))
                    chain << w;
            // Guards the loop below, which would pass without comparing anything if the chain were
            // empty or had one widget.
            QVERIFY2(chain.size() >= 5,
                     qPrintable(QStringLiteral("page %1: %2").arg(page).arg(chain.size())));
            for (int i = 0; i + 1 < chain.size(); ++i) {
                // The widgets have different parents, so their positions are compared in the
                // dialog's coordinates.
                const QRect a(chain[i]->mapTo(form.get(), QPoint(0, 0)), chain[i]->size());
                const QRect b(chain[i + 1]->mapTo(form.get(), QPoint(0, 0)), chain[i + 1]->size());
                // Two widgets share a row if their centres are less than half the taller one's
                // height apart: with heights 20 and 24, less than 12 pixels. Within a row the next
                // must start further right, otherwise lie lower.
                const bool sameRow = std::abs(a.center().y() - b.center().y()) <
                                     std::max(a.height(), b.height()) / 2;
                const bool next = sameRow ? b.left() > a.left() : b.center().y() > a.center().y();
                QVERIFY2(
                    next,
                    qPrintable(QStringLiteral("page %1: %2 (%3,%4) then %5 (%6,%7)")
                                   .arg(page)
                                   .arg(QLatin1StringView(chain[i]->metaObject()->className()))
                                   .arg(a.x())
                                   .arg(a.y())
                                   .arg(QLatin1StringView(chain[i + 1]->metaObject()->className()))
                                   .arg(b.x())
                                   .arg(b.y())));
            }
        }
    }

    // The topic depends on the page that holds the widget, not the page in front: with the first
    // page shown, fwc[5] gives 68 and LimitEdit 69. OK lies outside the pages and gives 67 here.
    void HelpTopicFollowsThePage()
    {
        auto form = Open("ABC");
        QCOMPARE(form->HelpTopicFor(form->Controls().NameEdit), 67);
        QCOMPARE(form->HelpTopicFor(form->Controls().OkButton), 67);
        QCOMPARE(form->HelpTopicFor(form->Controls().fwc[5]), 68);
        QCOMPARE(form->HelpTopicFor(form->Controls().LimitEdit), 69);
        form->Controls().NameEdit->setFocus();
        QTest::keyClick(form->Controls().NameEdit, Qt::Key_F1);
        // One press of F1 asks for help exactly once, with the topic of the focused field's page.
        QCOMPARE(Services().HelpTopics, std::vector<int>{67});
    }
};

// Supplies main with an application object and runs the private slots, taking a slot whose name
// ends in _data as the table of its namesake. The include below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(MachineEditorTest)
#include "MachineEditorTest.moc"
