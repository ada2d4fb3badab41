// The main window's menus: the enabling of their items, shortcuts, the calculators' boxes and
// help.
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <functional>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTest>

#include "MainWindowSupport.h"
#include "support/ChangeConditions.h"
#include "ui/editors/ConditionEditor.h"
#include "ui/platform/HelpViewer.h"

namespace
{

// With TSR_SCREENSHOTS set, the box's text as the real message box shows it, in the temp folder.
void GrabBox(const QString& caption, const QString& text, const QString& file)
{
    // An ordinary run returns here, before any real box is built. The tests read their boxes from
    // the script, so a picture needs a QMessageBox made just for it.
    if (!qEnvironmentVariableIsSet("TSR_SCREENSHOTS"))
        return;
    // Shown with show() and grabbed at once; exec() would wait for a click that no test gives.
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.show();
    box.grab().save(QDir::temp().filePath(file));
}

const char* const NoMachine = "機種を選択しないと計算出来ません。";

} // namespace

// Each test starts the window on its own TMainWindowFolder, then drives it through menu handlers,
// pop-ups or key presses. What the window asked or showed is read back from folder.Script():
// Messages, Inputs and HelpTopics, with scripted answers queued before the action that needs them.
// OneMachine gives the calculators a known machine, and OnlyMessage checks that exactly one box
// came up as it fetches it.
class MainWindowMenuTest : public QObject
{
    Q_OBJECT

    // One file with the standard new machine (1/359, 2300 balls); the default condition set
    // has Rate 2.5 and Sennen 25.
    TForm1& OneMachine(TMainWindowFolder& folder)
    {
        // Two machines on purpose: the new one has to be picked by name, not by being the sole
        // line of the file.
        folder.WriteFile(
            QStringLiteral("a.txt"),
            {"CR新基準,359.0,2300,6,1.94,3,0.5,1,2300,0,1,0.5,5,0", MachineLine("Other")});
        folder.ListFiles({QStringLiteral("a.txt")});
        // Must be written before Start, which reads it to choose the machine. Without it the last
        // line, Other, would be current and the expected numbers below would not hold.
        folder.WriteSetting("size", "LKName", "CR新基準");
        TForm1& form = folder.Start();
        // Machine names are held in CP932, so the UTF-8 literal is converted first. A warning is
        // all this helper can give: QVERIFY returns without a value, which a function returning a
        // reference does not allow.
        if (form.PFile()->CurrentMachine().Name != Utf8ToCp932("CR新基準"))
            qWarning("the machine was not selected");
        return form;
    }

    // Fetches the sole message and checks the count on the way: with none or several, the caller
    // gets a placeholder whose text fails its comparison. The reference points into the script's
    // own list, so use it before another message is recorded.
    const ScriptedUiServices::Message& OnlyMessage(TMainWindowFolder& folder)
    {
        // Static because a reference to it is returned; an ordinary local would be gone by then.
        static const ScriptedUiServices::Message none{
            QStringLiteral("<no message>"), QStringLiteral(""), MsgIcon::None, MsgButtons::Ok};
        auto& messages = folder.Script().Messages;
        if (messages.size() != 1) {
            qWarning("%d messages", int(messages.size()));
            return none;
        }
        return messages[0];
    }

private slots:
    void ItemsFollowTheLibraryState()
    {
        TMainWindowFolder folder;
        TForm1& form = folder.Start();
        // With text on the clipboard, a disabled paste item can be put down to the empty library
        // and not to an empty clipboard.
        folder.Script().Clipboard = QStringLiteral("text");
        form.Controls().FileMenu->popup(form.mapToGlobal(QPoint(0, 0))); // runs the enabling
        form.Controls().FileMenu->hide();
        // The tool menu's enabling is called directly, without opening that menu.
        form.ToolMenuClick();
        for (QAction* a : {form.Controls().AnotherMenu,    form.Controls().DeleLibMenu,
                           form.Controls().MoveUpMenu,     form.Controls().MoveBelowMenu,
                           form.Controls().AddDataMenu,    form.Controls().SearchMenu,
                           form.Controls().FindNext,       form.Controls().Undo1,
                           form.Controls().UpdateDataMenu, form.Controls().CloneMenu,
                           form.Controls().CutMenu,        form.Controls().CopyMenu,
                           form.Controls().PasteMenu,      form.Controls().DeleteDataMenu,
                           form.Controls().SelectAll,      form.Controls().JikyuMenu,
                           form.Controls().GraphMenu,      form.Controls().Graph2Menu,
                           form.Controls().Graph3Menu,     form.Controls().OneTimeMenu,
                           form.Controls().HakoMenu,       form.Controls().HamariMenu})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        // The counterpart of the loop: the enabling must not simply switch everything off.
        QVERIFY(form.Controls().KD1->isEnabled());
        QVERIFY(form.Controls().doubleborder->isEnabled());
        QVERIFY(form.Controls().OpenMenu->isEnabled());

        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("Alpha")});
        folder.WriteFile(QStringLiteral("b.txt"), {MachineLine("Beta")});
        folder.ListFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        // Both files are written and listed before this second Start, since the list is read at
        // the start. Use full, not form, from here on.
        TForm1& full = folder.Start(); // the second file is current and selected in the tree
        full.Controls().Edit1->popup(full.mapToGlobal(QPoint(0, 0)));
        full.Controls().Edit1->hide();
        full.ToolMenuClick();
        for (QAction* a :
             {full.Controls().AnotherMenu, full.Controls().DeleLibMenu, full.Controls().MoveUpMenu,
              full.Controls().AddDataMenu, full.Controls().SearchMenu, full.Controls().FindNext,
              full.Controls().UpdateDataMenu, full.Controls().CloneMenu, full.Controls().CutMenu,
              full.Controls().CopyMenu, full.Controls().PasteMenu, full.Controls().DeleteDataMenu,
              full.Controls().SelectAll, full.Controls().JikyuMenu, full.Controls().GraphMenu,
              full.Controls().OneTimeMenu})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        // The current file is the second of two: it has one above it, so moving up is enabled, but
        // none below.
        QVERIFY(!full.Controls().MoveBelowMenu->isEnabled());
        QVERIFY(!full.Controls().Undo1->isEnabled());
        // The enabling has to run again to notice the emptied clipboard; nothing else has changed,
        // so the paste item depends on it.
        folder.Script().Clipboard.clear();
        full.KisyuMenuClick();
        QVERIFY(!full.Controls().PasteMenu->isEnabled());
    }

    // A shortcut runs its menu's enabling first and its item only when that leaves it enabled.
    void ShortcutsRunOnlyEnabledItems()
    {
        TMainWindowFolder folder;
        TForm1& form = folder.Start();
        // The one-time border would show the no-machine box if its handler ran, so an empty
        // message list proves that the disabled item was skipped.
        QTest::keyClick(&form, Qt::Key_F8);
        QVERIFY(folder.Script().Messages.empty());
        // The standard border stays enabled and says itself that a machine is needed.
        QTest::keyClick(&form, Qt::Key_F8, Qt::ControlModifier);
        QCOMPARE(OnlyMessage(folder).Text, U(NoMachine));

        // A fresh folder starts with an empty message list, which OnlyMessage needs.
        TMainWindowFolder withMachine;
        TForm1& ready = OneMachine(withMachine);
        ready.Controls().OneTimeMenu->setEnabled(false); // stale state from an earlier opening
        QTest::keyClick(&ready, Qt::Key_F8);
        QCOMPARE(OnlyMessage(withMachine).Caption, U("CR新基準"));
    }

    // Ctrl+Q quits as the exit item does: through the close, so an edited library still brings
    // the save question, and Cancel keeps the window.
    void CtrlQQuitsThroughTheNormalClose()
    {
        TMainWindowFolder folder;
        TForm1& form = OneMachine(folder);
        form.PFile()->MarkModified();
        // The answer is queued before the key press, because the close and its question run inside
        // keyClick.
        folder.Script().MessageAnswers = {MsgResult::Cancel};
        QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(OnlyMessage(folder).Caption, U("変更の保存確認"));
        QVERIFY(form.isVisible());

        folder.Script().MessageAnswers = {MsgResult::No};
        // Sent to the machine list this time, so the shortcut must also work while a child widget
        // has the focus.
        QTest::keyClick(form.Controls().LV, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!form.isVisible());
        QVERIFY(form.Controls().Exit1->text().endsWith(
            QKeySequence(QStringLiteral("Ctrl+Q")).toString(QKeySequence::NativeText)));
    }

    // Shift+F10 and the Menu key open the pop-up menu of the selected row or file node. (The
    // desktop turns the Menu key into a keyboard context-menu event for the focused widget.)
    void KeyboardOpensThePopUpMenus()
    {
        TMainWindowFolder folder;
        TForm1& form = OneMachine(folder);
        QVERIFY(form.Controls().LV->selectedItems().size() == 1);
        // The event is sent straight to the widget with the Keyboard reason, standing in for the
        // desktop's part.
        auto menuKey = [](QWidget* focused) {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                    focused->mapToGlobal(QPoint(0, 0)));
            QCoreApplication::sendEvent(focused, &event);
        };
        auto shiftF10 = [](QWidget* focused) {
            QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
        };
        // The first element fixes the list's type as std::function. The inner braces keep the
        // second lambda out of that deduction, so it is converted instead of clashing.
        for (const auto& press : {std::function<void(QWidget*)>(menuKey), {shiftF10}}) {
            form.Controls().LV->setFocus();
            press(form.Controls().LV);
            QVERIFY(form.Controls().kPop->isVisible());
            // Hidden again so that the next round's visibility check cannot pass on a menu left
            // open.
            form.Controls().kPop->hide();
            form.Controls().TV->setFocus();
            press(form.Controls().TV);
            QVERIFY(form.Controls().fcPop->isVisible());
            form.Controls().fcPop->hide();
        }
        // The condition-set node has no pop-up menu, and the key opens no editor either.
        form.Controls().TV->setCurrentItem(form.Controls().TV->topLevelItem(1));
        menuKey(form.Controls().TV);
        QVERIFY(!form.Controls().fcPop->isVisible() && !form.Controls().kPop->isVisible());
        QVERIFY(!form.Controls().Form3->isVisible());
    }

    void CalculatorsNeedAMachine_data()
    {
        // An index into the handlers array of the test below; the rows and that array must keep
        // the same order.
        QTest::addColumn<int>("handler");
        QTest::newRow("one-time border") << 0;
        QTest::newRow("losing streak") << 1;
        QTest::newRow("one box") << 2;
        QTest::newRow("standard border") << 3;
    }
    void CalculatorsNeedAMachine()
    {
        QFETCH(int, handler);
        TMainWindowFolder folder;
        // The file is listed but has no lines, so the library has a file and still no machine to
        // calculate with.
        folder.WriteFile(QStringLiteral("a.txt"), {});
        folder.ListFiles({QStringLiteral("a.txt")});
        TForm1& form = folder.Start();
        void (TForm1::*handlers[])() = {&TForm1::OneTimeMenuClick, &TForm1::HamariMenuClick,
                                        &TForm1::HakoMenuClick, &TForm1::doubleborderClick};
        (form.*handlers[handler])();
        QCOMPARE(OnlyMessage(folder).Text, U(NoMachine));
        // The losing-streak handler normally asks for a number; without a machine it must refuse
        // before asking.
        QVERIFY(folder.Script().Inputs.empty());
    }

    void OneTimeBorderBox()
    {
        TMainWindowFolder folder;
        TForm1& form = OneMachine(folder);
        form.OneTimeMenuClick();
        // The default Rate of 2.5 shows up twice in this text: as @2.500, and as 2.50円 with 40玉,
        // since 100 / 2.5 = 40.
        const auto& box = OnlyMessage(folder);
        QCOMPARE(box.Caption, U("CR新基準"));
        QCOMPARE(box.Icon, MsgIcon::None);
        QCOMPARE(box.Buttons, MsgButtons::Ok);
        // The multiplier is a fresh estimate; the text around it is fixed.
        static const QRegularExpression text(U("^一回交換ﾎﾞｰﾀﾞｰ   (\\d+\\.\\d\\d)回／千円  "
                                               "@2\\.500\\n\\n\\[割増率  (\\d\\.\\d\\d)\\]\\n\\n"
                                               "条件: 交換 2\\.50円 \\(40玉\\)・4円貸し・"
                                               "貯玉再プレイなし・持ち玉比率 0 \\(現金のみ\\)$"));
        // Grabbed before the checks, so a text that fails them still leaves its picture.
        GrabBox(box.Caption, box.Text, QStringLiteral("classic-f8.png"));
        QRegularExpressionMatch match = text.match(box.Text);
        QVERIFY2(match.hasMatch(), qPrintable(box.Text));
        // The border in the first group is checked for its form only; the multiplier must equal
        // the machine's own value, rounded to two decimals.
        QCOMPARE(match.captured(2),
                 QString::number(form.PFile()->CurrentMachine().Bairitsu, 'f', 2));
    }

    void StandardBorderBoxListsFiveRates()
    {
        TMainWindowFolder folder;
        TForm1& form = OneMachine(folder);
        form.doubleborderClick();
        const auto& box = OnlyMessage(folder);
        QCOMPARE(box.Caption, U("CR新基準"));
        GrabBox(box.Caption, box.Text, QStringLiteral("classic-ctrl-f8.png"));
        // Blank lines are dropped, which leaves five rate lines and the conditions line. The count
        // is checked before lines[5] is read.
        const QStringList lines = box.Text.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[5],
                 U("条件: 交換は各行の率・4円貸し・貯玉再プレイなし・持ち玉比率 0 (現金のみ)"));
        const char* rates[] = {"@2.000", "@2.300", "@2.500", "@3.000", "@4.000"};
        for (int i = 0; i < 5; ++i)
            QVERIFY2(lines[i].startsWith(U("一回交換ﾎﾞｰﾀﾞｰ")) &&
                         lines[i].endsWith(QLatin1StringView(rates[i])),
                     qPrintable(lines[i]));
        // The box works through five rates, but the condition set must still hold its own.
        QCOMPARE(form.PFile()->Conditions().Rate, 2.5);
    }

    void LosingStreakAsksForTheSpins_data()
    {
        // The chance of no hit in n spins is (1 - 1/359)^n: 359 spins give 36.74%, 1000 give
        // 6.15%. Text without a leading number counts as 0 spins, hence 100.00%.
        QTest::addColumn<QStringList>("answer"); // empty: the box is cancelled
        QTest::addColumn<QString>("shown");
        QTest::newRow("cancel uses the denominator") << QStringList() << "36.74%";
        QTest::newRow("a thousand spins") << QStringList{QStringLiteral("1000")} << "6.15%";
        QTest::newRow("leading number only") << QStringList{U(" 1000回")} << "6.15%";
        QTest::newRow("no number") << QStringList{QStringLiteral("abc")} << "100.00%";
        QTest::newRow("beyond CP932") << QStringList{U("359😀")} << "36.74%";
    }
    void LosingStreakAsksForTheSpins()
    {
        QFETCH(QStringList, answer);
        QFETCH(QString, shown);
        TMainWindowFolder folder;
        TForm1& form = OneMachine(folder);
        // The cancel row queues nothing, and the calculation then goes on with the initial 359.
        for (const QString& a : answer)
            folder.Script().InputAnswers.push_back(a);
        form.HamariMenuClick();
        QCOMPARE(folder.Script().Inputs.size(), size_t(1));
        const auto& input = folder.Script().Inputs[0];
        QCOMPARE(input.Caption, U("ﾊﾏﾘ確率の計算"));
        QCOMPARE(input.Prompt, U("ﾊﾏﾘ回数を入力して下さい。"));
        QCOMPARE(input.Initial, QStringLiteral("359"));
        QCOMPARE(OnlyMessage(folder).Text, shown);
    }

    void BoxLossBox()
    {
        TMainWindowFolder folder;
        TForm1& form = OneMachine(folder);
        form.HakoMenuClick();
        // At 4 yen a ball, 1000 yen buys 250 balls, so 2300 balls at 25 spins per 1000 yen last
        // 2300 / 250 * 25 = 230 spins. The chance of no hit in them is (1 - 1/359)^230, or 52.65%.
        QCOMPARE(OnlyMessage(folder).Text, U("230回転\n52.65です。"));
    }

    // A calculation without a sound answer says why in its box instead.
    void CalculationWithoutAnAnswerShowsWhy()
    {
        TMainWindowFolder folder;
        TForm1& form = OneMachine(folder);
        // With Sennen at 0 the balls give no spins, so there is no meaningful figure to show.
        ChangeConditions(*form.PFile(), [&](ConditionSet& changed) { changed.Sennen = 0; });
        form.HakoMenuClick();
        const auto& box = OnlyMessage(folder);
        QCOMPARE(box.Icon, MsgIcon::Warning);
        QVERIFY(!box.Text.contains(QStringLiteral("nan")) &&
                !box.Text.contains(QStringLiteral("inf")));
        // An empty text would pass the nan and inf checks above, so it is ruled out separately.
        // The wording itself is left open.
        QVERIFY(!box.Text.isEmpty());
    }

    void HelpContentsAndVersion()
    {
        TMainWindowFolder folder;
        TForm1& form = folder.Start();
        form.ContentsMenuClick();
        // The contents are recorded as topic -1, not as a numbered page.
        QCOMPARE(folder.Script().HelpTopics, std::vector<int>{-1});
        form.VersionMenuClick();
        const auto& box = OnlyMessage(folder);
        QCOMPARE(box.Caption, U("ﾊﾞｰｼﾞｮﾝ情報"));
        QCOMPARE(box.Icon, MsgIcon::Information);
        const QStringList lines = box.Text.split(u'\n');
        // The count comes first because the lines are then read by index.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], U("Tessaryn 3.00"));
        QCOMPARE(lines[2], QStringLiteral("1999/5/8"));
        QCOMPARE(lines[4], QString());
    }

    // F1 opens the topic of the highlighted menu item, of an open menu, or of the window.
    void F1OpensTheTopicOfWhatIsInUse()
    {
        TMainWindowFolder folder;
        TForm1& form = OneMachine(folder); // menus highlight enabled items only
        form.Controls().TV->setFocus();
        QTest::keyClick(form.Controls().TV, Qt::Key_F1);

        form.Controls().Edit1->popup(form.mapToGlobal(QPoint(0, 0)));
        QTest::keyClick(form.Controls().Edit1, Qt::Key_F1);
        // F1 must also close the menu, which is why each step below opens its menu anew.
        QVERIFY(!form.Controls().Edit1->isVisible());

        form.Controls().Edit1->popup(form.mapToGlobal(QPoint(0, 0)));
        form.Controls().Edit1->setActiveAction(form.Controls().CutMenu);
        QTest::keyClick(form.Controls().Edit1, Qt::Key_F1);

        form.Controls().ToolMenu->popup(form.mapToGlobal(QPoint(0, 0)));
        form.Controls().ToolMenu->setActiveAction(form.Controls().Graph2Menu);
        QTest::keyClick(form.Controls().ToolMenu, Qt::Key_F1);

        form.Controls().kPop->popup(form.mapToGlobal(QPoint(0, 0)));
        form.Controls().kPop->setActiveAction(form.Controls().UpdateDataMenu1);
        QTest::keyClick(form.Controls().kPop, Qt::Key_F1);
        // In order of the presses: the tree, the open Edit1 menu with nothing highlighted,
        // CutMenu, Graph2Menu and UpdateDataMenu1. One list checks both the topics and that each
        // press opened exactly one.
        QCOMPARE(folder.Script().HelpTopics, (std::vector<int>{120, 180, 190, 220, 180}));
    }

    // Every topic the windows open has a page of its own, and the search finds pages by text.
    void EveryTopicHasItsPage()
    {
        TMainWindowFolder folder;
        folder.Start(); // the window brings the pages
        // TopicUrl falls back to the index for a topic without a page, as 999 shows below, so
        // comparing with the topic's own address catches a missing page.
        for (int topic : {67,  68,  69,  70,  71,  120, 160, 165, 170, 180, 190, 200,
                          210, 220, 230, 240, 260, 270, 280, 290, 292, 310, 320, 330})
            QCOMPARE(THelpViewer::TopicUrl(topic), QStringLiteral("qrc:/help/%1.html").arg(topic));
        QCOMPARE(THelpViewer::TopicUrl(999), QStringLiteral("qrc:/help/index.html"));
        THelpViewer viewer(nullptr);
        // Every page, the contents included.
        QCOMPARE(viewer.Search(QStringLiteral("")).size(),
                 QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}).size());
        const QStringList found = viewer.Search(U("ボーダー"));
        QVERIFY(found.contains(QStringLiteral("qrc:/help/240.html")));
        // A page that must not be found shows that the search really filters, since the empty text
        // above matches every page.
        QVERIFY(!found.contains(QStringLiteral("qrc:/help/165.html")));
        viewer.ShowTopic(240);
        // Reads the text loaded into the browser, so a correct address with a page that failed to
        // load would not pass.
        QVERIFY(viewer.Browser()->toPlainText().contains(U("標準一回交換ﾎﾞｰﾀﾞｰ")));
    }
};

// Supplies main(). The moc file is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(MainWindowMenuTest)
#include "MainWindowMenuTest.moc"
