// The quick entry dialog: the figures follow every key, a problem is shown at its field with the
// field's label, OK gives the sheet the builder makes, Esc after a change asks, and the machine
// of a player's first try goes in with the keyboard alone in a counted number of steps.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "conditions/ConditionStore.h"
#include "ui/platform/ScriptedUiServices.h"
#include "ui/platform/UiText.h"
#include "ui/sheets/TQuickEntry.h"
#include "ui/sheets/TQuickEntrySplit.h"

namespace
{

// Drives the dialog from the keyboard as a player does and counts what the player does:
// a field typed into, a key that moves the focus (Tab), and a choice (a combo box's item, a
// check box, a button).
struct TKeyboardPlayer {
    QWidget* Window = nullptr;
    int Entries = 0;
    int Keystrokes = 0; // characters typed into the fields
    int Tabs = 0;
    int Choices = 0;

    QWidget* Focus() const { return QApplication::focusWidget(); }
    void Type(const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(Focus());
        QVERIFY2(edit, "the focus is not on a field");
        edit->selectAll(); // Tab selects a field's text; typing replaces it
        // Latin-1 as keys; anything else as an input method commits it.
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClick(edit, ch.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(ch));
                QApplication::sendEvent(edit, &commit);
            }
        }
        ++Entries;
        Keystrokes += static_cast<int>(text.size());
    }
    void Tab(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(Focus(), Qt::Key_Tab);
            ++Tabs;
        }
    }
    void Choose(Qt::Key key)
    {
        QTest::keyClick(Focus(), key);
        ++Choices;
    }
};

} // namespace

class QuickEntryWindowTest : public QObject
{
    Q_OBJECT
    ScriptedUiServices Script;

private slots:
    void init()
    {
        Script = ScriptedUiServices{};
        SetUi(&Script);
    }
    void cleanup() { SetUi(nullptr); }

    void OpensOnATypicalMachineWithItsFigures()
    {
        TQuickEntry dialog(DefaultConditions(), HallRules{}, 10);
        QVERIFY2(dialog.Problems().isEmpty(), qPrintable(dialog.Problems().join(u'\n')));
        QVERIFY(dialog.OkButton->isEnabled());
        QCOMPARE(dialog.ContinuationLabel->text(), U("73.1 %"));
        QVERIFY(dialog.EqualBorderLabel->text().endsWith(U("回/千円")));
        QVERIFY(!dialog.UpperBox->isVisibleTo(&dialog));
    }

    void AProblemIsShownAtItsFieldAndTheFiguresWait()
    {
        TQuickEntry dialog(DefaultConditions(), HallRules{}, 10);
        dialog.RushOddsEdit->setText(U("abc"));
        QCOMPARE(dialog.Problems(), QStringList{U("RUSH中の確率: 数を入力してください")});
        QCOMPARE(dialog.RushOddsEdit->toolTip(), U("RUSH中の確率: 数を入力してください"));
        QVERIFY(!dialog.OkButton->isEnabled());
        QCOMPARE(dialog.ChainLabel->text(), U("-"));
        dialog.RushOddsEdit->setText(U("９９．４"));
        QVERIFY(dialog.Problems().isEmpty());
        QVERIFY(dialog.RushOddsEdit->toolTip().isEmpty());
        // A row's problem names the split, the row and the column.
        dialog.HesoSplit->Rows[1].Balls->setText(U("x"));
        QCOMPARE(dialog.Problems(),
                 QStringList{U("ヘソの振り分け 2行目の表記出玉: 数を入力してください")});
        dialog.HesoSplit->Rows[1].Balls->setText(U("450"));
        dialog.HesoSplit->Rows[1].Share->setText(U("40"));
        QCOMPARE(dialog.Problems(),
                 QStringList{U("ヘソの振り分け: 割合の合計が 100 % ではありません (90 %)")});
    }

    // A typo that makes the rush endless: the message names the fields as the screen labels
    // them, marks the odds, and wraps in the problem list instead of running off its edge.
    void AnEndlessRushNamesItsFieldsAndWraps()
    {
        TQuickEntry dialog(DefaultConditions(), HallRules{}, 10);
        dialog.resize(520, dialog.height());
        dialog.show();
        dialog.RushOddsEdit->setText(U("9.94"));
        QCOMPARE(dialog.Problems().size(), 1);
        const QString message = dialog.Problems().front();
        QVERIFY2(message.startsWith(U("RUSH中の確率: RUSHの大当りが続きすぎます")) &&
                     message.contains(U("RUSH中の確率とST回数を確かめてください")) &&
                     !message.contains(U("odds")) && !message.contains(U("スペック")),
                 qPrintable(message));
        QCOMPARE(dialog.RushOddsEdit->toolTip(), message);
        QVERIFY(!dialog.OkButton->isEnabled());
        QListWidget* list = dialog.ProblemList;
        QVERIFY(list->wordWrap());
        QCoreApplication::processEvents();
        const QRect item = list->visualItemRect(list->item(0));
        QVERIFY2(item.width() <= list->viewport()->width(), "the message runs off the box");
        QVERIFY2(item.height() > list->fontMetrics().height() * 3 / 2,
                 "the message is not wrapped");
        if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS"))
            dialog.grab().save(QDir::temp().filePath(QStringLiteral("quick-problem.png")));
    }

    void KindsShowTheirOwnFields()
    {
        TQuickEntry dialog(DefaultConditions(), HallRules{}, 10);
        dialog.KindCombo->setCurrentIndex(3); // LT
        QVERIFY(dialog.UpperBox->isVisibleTo(&dialog));
        dialog.KindCombo->setCurrentIndex(1); // 確変ループ: no spin count
        QVERIFY(!dialog.RushSpinsEdit->isVisibleTo(&dialog));
        dialog.KindCombo->setCurrentIndex(2); // 1種2種混合
        QVERIFY(dialog.RushSpinsEdit->isVisibleTo(&dialog));
        QCOMPARE(dialog.Spec().Kind, QuickKind::Mixed);
    }

    // A kind chosen on untouched fields brings its own template, which builds as it stands,
    // with the name the player typed; once a figure is typed, a kind changes no field.
    void AKindOnUntouchedFieldsBringsItsTemplate()
    {
        TQuickEntry dialog(DefaultConditions(), HallRules{}, 10);
        dialog.NameEdit->setText(U("P試打"));
        const QuickKind kinds[] = {QuickKind::Lt, QuickKind::Amadeji, QuickKind::Loop,
                                   QuickKind::Mixed, QuickKind::St};
        const int indices[] = {3, 4, 1, 2, 0};
        for (size_t i = 0; i < std::size(kinds); ++i) {
            dialog.KindCombo->setCurrentIndex(indices[i]);
            QuickSpec expected = QuickDefaults(kinds[i]);
            expected.Name = "P試打";
            QCOMPARE(dialog.Spec(), expected);
            QVERIFY2(dialog.Problems().isEmpty(), qPrintable(dialog.Problems().join(u'\n')));
        }

        dialog.NormalOddsEdit->setText(U("1/349.9"));
        dialog.KindCombo->setCurrentIndex(3); // LT over typed figures: the rows stay the ST's
        QCOMPARE(dialog.Spec().NormalOdds, 349.9);
        QCOMPARE(dialog.Spec().Rush.Rows, QuickDefaults(QuickKind::St).Rush.Rows);
        QCOMPARE(dialog.Problems(),
                 QStringList{U("RUSH中の振り分け: 上位RUSH に入る行がありません")});
        QTest::keyClick(dialog.RushSplit->Rows[0].To, Qt::Key_End);
        QVERIFY(dialog.Problems().isEmpty());
        QCOMPARE(dialog.UpperContinuationLabel->text(), U("80.2 %"));
    }

    void EscAfterAChangeAsks()
    {
        TQuickEntry dialog(DefaultConditions(), HallRules{}, 10);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape); // nothing typed: closes at once
        QVERIFY(Script.Messages.empty());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        dialog.show();
        dialog.JitanEdit->setText(U("50"));
        Script.MessageAnswers = {MsgResult::No};
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(Script.Messages.size(), size_t(1));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.JitanEdit->text(), U("50"));
        Script.MessageAnswers = {MsgResult::Yes};
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    // The hall's 削り is where the entry starts; the machine's own, typed over it, is what the
    // sheet's net balls are made with.
    void StartsFromTheHallsCut()
    {
        HallRules hall;
        hall.Cut = 2.5;
        TQuickEntry dialog(DefaultConditions(), hall, 10);
        QCOMPARE(dialog.CutEdit->text(), U("2.5"));
        QCOMPARE(dialog.Spec().Cut, 2.5);
        QVERIFY(dialog.Problems().isEmpty());
        const QuickRow heso = dialog.Spec().Heso.at(0);
        QCOMPARE(dialog.HesoSplit->Rows[0].Net->text(),
                 QString::number(QuickNetBalls(heso, 2.5)) + U("玉"));
        dialog.CutEdit->setText(U("4"));
        dialog.OkButtonClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const Sheet& sheet = dialog.Result();
        const SheetTable& table = sheet.Tables.at(static_cast<size_t>(sheet.TableIndex(
            sheet.States.at(static_cast<size_t>(sheet.StateIndex(sheet.Base))).Table)));
        QCOMPARE(table.Rows.at(0).Balls, heso.DisplayBalls - heso.Rounds * 4);
    }

    void FitsTheScreenByScrolling()
    {
        Script.Screen = QSize(800, 500);
        TQuickEntry dialog(DefaultConditions(), HallRules{}, 16);
        QVERIFY(dialog.height() <= 500);
        QVERIFY(dialog.width() <= 800);
        QCOMPARE(dialog.NameEdit->font().pointSize(), 16);
    }

    // The machine of the first try (1/319.7, 確変突入 50 %, ST 130 at 1/99.4, 時短 100,
    // 遊タイム after 950 spins for 1214 spins), every number the maker's sheet prints typed in,
    // from the keyboard alone, starting at the opened dialog. The counts are the measurement.
    void FirstTryMachineWithTheKeyboardAlone()
    {
        TQuickEntry dialog(DefaultConditions(), HallRules{}, 10);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        TKeyboardPlayer p;
        p.Window = &dialog;
        QCOMPARE(p.Focus(), dialog.NameEdit);
        p.Type(U("P銀河ST"));
        p.Tab(2); // 種類 stays ST
        p.Type(U("1/319.7"));
        p.Tab();
        p.Type(U("3")); // ヘソ賞球
        p.Tab();
        p.Type(U("99.4"));
        p.Tab();
        p.Type(U("130"));
        p.Tab(3); // 残保留 and 電サポ中の増減: not on this maker's sheet
        p.Type(U("100"));
        p.Tab();
        p.Choose(Qt::Key_Space); // 遊タイムあり
        p.Tab();
        p.Type(U("950"));
        p.Tab();
        p.Type(U("1214"));
        p.Tab(3); // past 時短中も数える and 削り
        // ヘソ: 50 % 3R 450 → RUSH, 50 % 3R 450 → 通常 (時短).
        for (const auto& [share, to] : {std::pair{U("50"), Qt::Key_End}, {U("50"), Qt::Key_Home}}) {
            p.Type(share);
            p.Tab();
            p.Type(U("3"));
            p.Tab();
            p.Type(U("450"));
            p.Tab();
            p.Choose(to);
            p.Tab(2); // past the row's 削除
        }
        p.Tab(); // past ヘソに行を追加
        // RUSH中: 100 % 10R 1500 → RUSH.
        p.Type(U("100"));
        p.Tab();
        p.Type(U("10"));
        p.Tab();
        p.Type(U("1500"));
        p.Tab();
        p.Choose(Qt::Key_End);
        QVERIFY2(dialog.Problems().isEmpty(), qPrintable(dialog.Problems().join(u'\n')));
        QCOMPARE(dialog.ContinuationLabel->text(), U("73.1 %"));
        p.Choose(Qt::Key_Return); // 作成
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        QuickSpec expected = QuickDefaults(QuickKind::St);
        expected.Name = "P銀河ST";
        expected.Yutime = QuickYutime{950, 1214, false};
        QCOMPARE(dialog.Result(), *BuildQuickSheet(expected).Sheet);
        qInfo("first try: %d fields typed (%d characters), %d choices, %d Tab keys", p.Entries,
              p.Keystrokes, p.Choices, p.Tabs);
        QCOMPARE(p.Entries, 17);
        QCOMPARE(p.Choices, 5);
    }
};

QTEST_MAIN(QuickEntryWindowTest)
#include "QuickEntryWindowTest.moc"
