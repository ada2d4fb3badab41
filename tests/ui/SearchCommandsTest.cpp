// The main window's search commands (find machine, find next, F3, the duplicate check) and
// its library list export.
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "app/LibraryList.h"
#include "platform/Clock.h"
#include "platform/Cp932.h"
#include "platform/TIniFile.h"
#include "ui/main/StatusPanels.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/ScriptedUiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// A machine line with this name (UTF-8) that every check accepts, in CP932.
std::string Line(const std::string& name)
{
    // Only the name varies; the other fields are fixed. The whole line is converted, so a name
    // that must keep particular CP932 bytes cannot go through here.
    return Utf8ToCp932(name + ",319.7,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100\r\n");
}

// Binary mode keeps line ends and CP932 bytes as they are on disk. A file that cannot be opened
// reads as an empty string.
std::string ReadBytes(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

class SearchCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so none of them sees
    // another's settings, files or scripted answers. The scripted services are in place before the
    // form is built.
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        Ui = std::make_unique<ScopedScriptedUi>();
        Form = std::make_unique<TForm1>(Dir->filePath(QStringLiteral("Tsryn.ini")).toStdString());
    }
    // Takes things down in the reverse order of init: the form goes first, while the services and
    // the folder that holds its settings path still exist.
    void cleanup()
    {
        Form.reset();
        Ui.reset();
        Dir.reset();
    }

    void FindsInLibraryOrderThenReportsTheMissAndStartsAgain()
    {
        // The text matches anywhere in a name and in either letter case, so \"abc\" hits ABC1,
        // XABC and CRABC and passes over zzz. Hits come in file order and, within a file, in line
        // order.
        Library({{"ABC1", "XABC", "zzz"}, {"CRABC"}});
        Script().InputAnswers.push_back(QStringLiteral("abc"));
        Form->SearchMenuClick();
        QCOMPARE(Script().Inputs.size(), size_t(1));
        QCOMPARE(Script().Inputs[0].Caption, U("機種名ｻｰﾁで開く"));
        QCOMPARE(Script().Inputs[0].Prompt, U("機種名（の一部）を入力して下さい。"));
        QCOMPARE(Current(), QStringLiteral("0:ABC1"));
        Form->FindNextClick();
        QCOMPARE(Current(), QStringLiteral("0:XABC"));
        Form->FindNextClick();
        QCOMPARE(Current(), QStringLiteral("1:CRABC"));
        QVERIFY(Script().Messages.empty());
        // Nothing follows CRABC, so this search reports the miss and leaves the selection alone
        // instead of wrapping round at once. Only the next call begins again at the first file.
        Form->FindNextClick();
        QCOMPARE(Script().Messages.size(), size_t(1));
        QCOMPARE(Script().Messages[0].Text, U("' abc ' を含む機種名は見つかりませんでした。"));
        QCOMPARE(Script().Messages[0].Icon, MsgIcon::None);
        QCOMPARE(Current(), QStringLiteral("1:CRABC"));
        Form->FindNextClick();
        QCOMPARE(Current(), QStringLiteral("0:ABC1"));
    }

    void ANewTextStartsAtTheTopAndTheSameTextGoesOn()
    {
        Library({{"ABC1", "XABC"}, {"CRABC"}});
        // Three answers serve four calls. With no answer left, the scripted box behaves as if the
        // user had cancelled it.
        Script().InputAnswers = {QStringLiteral("abc"), QStringLiteral("abc"),
                                 QStringLiteral("xabc")};
        Form->SearchMenuClick();
        Form->SearchMenuClick();
        QCOMPARE(Current(), QStringLiteral("0:XABC"));
        // The current machine matches the new text, but the search starts again at the top.
        Form->SearchMenuClick();
        // Going on from XABC would have found nothing, because CRABC does not contain \"xabc\",
        // and would have shown a message. Landing on XABC again shows that the search began at the
        // top.
        QCOMPARE(Current(), QStringLiteral("0:XABC"));
        // Cancelling answers the text already set: the search goes on after the last hit.
        Form->SearchMenuClick();
        QCOMPARE(Script().Inputs.back().Initial, QStringLiteral("xabc"));
        // The one message is the miss of the fourth search, which went on past XABC.
        QCOMPARE(Script().Messages.size(), size_t(1));
        QCOMPARE(Current(), QStringLiteral("0:XABC"));
    }

    void EmptyTextsDoNothing()
    {
        Library({{"ABC1"}});
        Form->PFile()->SetSearchText({});
        Form->SearchMenuClick(); // cancelled with an empty initial text
        Form->FindNextClick();
        // An empty text confirmed with OK is ignored like a cancelled one: \"zz\" stays set. No
        // machine contains \"zz\", so the absence of a message shows that no search was run.
        Script().InputAnswers.push_back(QStringLiteral(""));
        Form->PFile()->SetSearchText("zz");
        Form->SearchMenuClick();
        QCOMPARE(Form->PFile()->SearchText(), std::string("zz"));
        QVERIFY(Script().Messages.empty());
    }

    void NeverMatchesFromTheSecondByteOfACharacter()
    {
        // "ア" is 83 41 in CP932: its second byte is "A".
        Library({{"アイ", "アAイ"}});
        // The bytes of \"アイ\" are 83 41 83 43, so a plain byte search would stop at the 41 in the
        // first name. The hit has to be the second name, which holds a real A.
        Script().InputAnswers.push_back(QStringLiteral("a"));
        Form->SearchMenuClick();
        QCOMPARE(Current(), U("0:アAイ"));
        // The miss confirms that the first name was not merely skipped on the way: the library has
        // a single match.
        Form->FindNextClick();
        QCOMPARE(Script().Messages.size(), size_t(1));
    }

    // The box shows the text in Unicode; a text the user leaves as it was keeps its own bytes,
    // also where they hold a character with two codes (the IBM "Ⅱ" FA 4B comes back as 87 55).
    void AnUnchangedTextKeepsItsBytes()
    {
        const std::string name = "A\xFA\x4B";
        const QString path = Dir->filePath(QStringLiteral("ibm.csv"));
        // Line(\",\") begins with two commas; substr(1) drops one and leaves the fields that
        // follow a name. The raw name bytes can then be put in front without passing through the
        // conversion, which would replace FA 4B.
        WriteFile(path, name + "1" + Line(",").substr(1) + name + "2" + Line(",").substr(1));
        QVERIFY(Form->PFile()->LoadLibraryFile(path.toStdString(), OpenMode::Read));
        Form->BrowserRefresh(1);
        Form->PFile()->SetSearchText(name);
        Form->FindNextClick();
        QCOMPARE(Current(), U("0:AⅡ1"));
        Form->SearchMenuClick(); // cancelled
        QCOMPARE(Form->PFile()->SearchText(), name);
        QCOMPARE(Current(), U("0:AⅡ2"));
        Script().InputAnswers.push_back(U("AⅡ"));
        Form->SearchMenuClick(); // OK on the text as shown: the search goes on past the end
        QCOMPARE(Form->PFile()->SearchText(), name);
        QCOMPARE(Script().Messages.size(), size_t(1));
    }

    void TextCp932CannotHoldIsRefusedWithItsName()
    {
        Library({{"ABC1"}});
        // A valid text is set first so that the refusal can be seen to leave it alone. The single
        // message also shows that no search followed, and it names the whole character although
        // UTF-16 stores it as two units.
        Form->PFile()->SetSearchText("ABC");
        Script().InputAnswers.push_back(U("A😀"));
        Form->SearchMenuClick();
        QCOMPARE(Form->PFile()->SearchText(), std::string("ABC"));
        QCOMPARE(Script().Messages.size(), size_t(1));
        QCOMPARE(Script().Messages[0].Text, U("「😀」はShift-JISで表せない文字です"));
    }

    void DuplicateCheck_data()
    {
        QTest::addColumn<QList<QStringList>>("files");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("searchText");
        // Names are compared without regard to case, and the message shows the spelling of the
        // earlier file. The two files make one pair, hence one line.
        QTest::newRow("files 0 and 2, letter case differing")
            << QList<QStringList>{{QStringLiteral("abc"), QStringLiteral("b")},
                                  {QStringLiteral("c")},
                                  {QStringLiteral("ABC")}}
            << U("・abc\n\nが、重複しています。\nF3 で ' abc ' を検索できます。") << "abc";
        // The list has one line for each pair of files that share a name: 0 with 1, 0 with 2 and 1
        // with 2 give \"dup\" three times.
        QTest::newRow("three files")
            << QList<QStringList>{{QStringLiteral("dup")},
                                  {QStringLiteral("dup"), QStringLiteral("x")},
                                  {QStringLiteral("DUP")}}
            << U("・dup\n・dup\n・dup\n\nが、重複しています。\nF3 で ' dup ' を検索できます。")
            << "dup";
        // With several duplicates, the search text becomes the first one listed, here A, although
        // both files also share B.
        QTest::newRow("two names")
            << QList<QStringList>{{QStringLiteral("A"), QStringLiteral("B")},
                                  {QStringLiteral("B"), QStringLiteral("a")}}
            << U("・A\n・B\n\nが、重複しています。\nF3 で ' A ' を検索できます。") << "A";
        // A long list would make the box taller than the screen.
        QStringList many;
        QString shown;
        // Names run from m00 to m31, padded to two digits. The first 30 are listed, and the other
        // 2 appear only as the count in the closing line.
        for (int i = 0; i < 32; ++i) {
            many << QStringLiteral("m%1").arg(i, 2, 10, QChar(u'0'));
            if (i < 30)
                shown += U("・") + many.back() + u'\n';
        }
        shown += U("・ほか2件\n\nが、重複しています。\nF3 で ' m00 ' を検索できます。");
        QTest::newRow("more than thirty") << QList<QStringList>{many, many} << shown << "m00";
        // Without a duplicate the search text must stay what it was, which is why these rows
        // expect the \"before\" that the test sets.
        QTest::newRow("none") << QList<QStringList>{{QStringLiteral("a")}, {QStringLiteral("b")}}
                              << U("機種名の重複は、ありません。") << "before";
        QTest::newRow("one file") << QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}}
                                  << U("機種名の重複は、ありません。") << "before";
        QTest::newRow("no file") << QList<QStringList>{} << U("機種名の重複は、ありません。")
                                 << "before";
    }
    void DuplicateCheck()
    {
        QFETCH(QList<QStringList>, files);
        QFETCH(QString, message);
        QFETCH(QString, searchText);
        std::vector<std::vector<std::string>> names;
        for (const QStringList& file : files) {
            // Adds the inner list before its names, so a file without names would still keep its
            // place in the order.
            names.emplace_back();
            for (const QString& name : file)
                names.back().push_back(name.toStdString());
        }
        Library(names);
        Form->PFile()->SetSearchText("before");
        Form->KD1Click();
        QCOMPARE(Script().Messages.size(), size_t(1));
        QCOMPARE(Script().Messages[0].Text, message);
        QCOMPARE(QString::fromStdString(Form->PFile()->SearchText()), searchText);
        // Qt answers null here when no override cursor is set, so a wait cursor left behind by the
        // check would fail this.
        QVERIFY(!QApplication::overrideCursor());
    }

    // After the check, F3 searches for the first duplicate from the first file.
    void FindNextAfterTheDuplicateCheck()
    {
        Library({{"dup", "x"}, {"y"}, {"DUP"}});
        // Moves the position to the second machine first. Finding 0:dup afterwards then depends on
        // the duplicate check having set both a new text and a fresh start.
        Form->PFile()->SetSearchText("x");
        Form->FindNextClick();
        Form->KD1Click();
        Form->FindNextClick();
        QCOMPARE(Current(), QStringLiteral("0:dup"));
        Form->FindNextClick();
        QCOMPARE(Current(), QStringLiteral("2:DUP"));
    }

    void F3WithAModifierRunsFindNextOnceFromAnywhere_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift") << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl") << int(Qt::ControlModifier);
        QTest::newRow("Alt") << int(Qt::AltModifier);
        QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier);
    }
    void F3WithAModifierRunsFindNextOnceFromAnywhere()
    {
        QFETCH(int, modifiers);
        // The key tests need a shown and active window, because Qt delivers shortcuts only to the
        // active one.
        Show();
        // Each press must move on by exactly one of the three matches. A key handled both by the
        // widget and by a shortcut would skip a machine, and the first check would see XABC
        // instead of ABC1.
        Library({{"ABC1", "XABC", "YABC"}});
        Form->PFile()->SetSearchText("abc");
        const auto mods = Qt::KeyboardModifiers(modifiers);
        QTest::keyClick(Form->Controls().LV, Qt::Key_F3, mods);
        QCOMPARE(Current(), QStringLiteral("0:ABC1"));
        QTest::keyClick(Form->Controls().HintStatus, Qt::Key_F3, mods);
        QCOMPARE(Current(), QStringLiteral("0:XABC"));
        // Without a selected file too, which the menu item would refuse.
        Form->PFile()->SelectFile(-1);
        // The search position does not depend on the selected file: with none selected, it still
        // goes on from XABC to YABC and selects that machine's file again.
        QTest::keyClick(Form->menuBar(), Qt::Key_F3, mods);
        QCOMPARE(Current(), QStringLiteral("0:YABC"));
    }

    void F3AloneIsTheMenuItemAndNeedsASelectedFile()
    {
        Show();
        Library({{"ABC1", "XABC"}});
        Form->PFile()->SetSearchText("abc");
        QTest::keyClick(Form->Controls().TV, Qt::Key_F3);
        QCOMPARE(Current(), QStringLiteral("0:ABC1"));
        QTest::keyClick(Form->Controls().LV, Qt::Key_F3);
        QCOMPARE(Current(), QStringLiteral("0:XABC"));
        // With no file selected the key does nothing. A search that had run would have ended in a
        // miss message or in a newly selected file, and the last two checks rule out both.
        Form->PFile()->SelectFile(-1);
        QTest::keyClick(Form->Controls().LV, Qt::Key_F3);
        QVERIFY(Script().Messages.empty());
        QCOMPARE(Form->PFile()->CurrentFile(), -1);
    }

    void HtmlExportWritesTheStoredLibraryList()
    {
        const QString listed = Dir->filePath(QStringLiteral("listed.csv"));
        const QString opened = Dir->filePath(QStringLiteral("opened.csv"));
        WriteFile(listed, Line("A") + Line("B"));
        WriteFile(opened, Line("C"));
        {
            // The settings object lives in its own block so that it is gone before the export
            // reads the file.
            TIniFile settings(Form->SettingsPath());
            settings.WriteString("FileLib0", "file0", listed.toStdString());
        }
        // Opened in this run but not yet in the settings file: not on the page.
        Form->PFile()->LoadLibraryFile(opened.toStdString(), OpenMode::Read);
        const QString out = Dir->filePath(QStringLiteral("list.html"));
        Script().SaveAnswers.push_back(out);
        Form->HTMLmenuClick();
        QCOMPARE(Script().Dialogs.size(), size_t(1));
        const FileDialogOptions& asked = Script().Dialogs[0];
        QCOMPARE(asked.Title, U("機種数一覧表をHTMLで保存する"));
        QCOMPARE(asked.Filter, U("HTMLﾄﾞｷｭﾒﾝﾄ|*.html"));
        QCOMPARE(asked.DefaultExt, QStringLiteral("html"));
        QCOMPARE(asked.FileName, QStringLiteral("PDataList.html"));
        QVERIFY(asked.OverwritePrompt);
        const std::string page = ReadBytes(out);
        // The page must equal, byte for byte, what the builder makes from the same settings file
        // and today's date. The searches below check the content itself: listed.csv appears with
        // its 2 machines, and the opened file does not appear.
        QCOMPARE(page, BuildLibraryHtml(TIniFile(Form->SettingsPath(), true), ShortDateText()));
        QVERIFY(page.find("listed.csv'>listed</a></td><td align=right>2<") != std::string::npos);
        QVERIFY(page.find("opened") == std::string::npos);
        QVERIFY(Script().Messages.empty());
    }

    void HtmlExportCancelledWritesNothingAndAFailedWriteIsReported()
    {
        // No save answer has been queued, so the dialog counts as cancelled: no page is written
        // and nothing is reported.
        Form->HTMLmenuClick();
        QVERIFY(QDir(Dir->path()).entryList({QStringLiteral("*.html")}).isEmpty());
        QVERIFY(Script().Messages.empty());
        // The folder \"missing\" does not exist, so the file cannot be created and the write
        // fails.
        Script().SaveAnswers.push_back(Dir->filePath(QStringLiteral("missing/list.html")));
        Form->HTMLmenuClick();
        QCOMPARE(Script().Messages.size(), size_t(1));
        QVERIFY(Script().Messages[0].Text.endsWith(U("list.html に書き込めません")));
    }

    // The command has no visible menu entry: Ctrl+H is its only way in.
    void CtrlHOpensTheSaveDialog()
    {
        Show();
        QTest::keyClick(Form->Controls().LV, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(Script().Dialogs.size(), size_t(1));
        QCOMPARE(Script().Dialogs[0].FileName, QStringLiteral("PDataList.html"));
        QVERIFY(!Form->Controls().HTMLmenu->isVisible());
    }

    // The menu items reach the commands: the search menu's enabling lets them through once a
    // file is selected.
    void MenuItemsRunTheCommands()
    {
        Library({{"ABC1"}, {"abc1"}});
        // Runs the menu's enabling step first, because QAction::trigger does nothing on a disabled
        // action and the commands below would silently not run.
        Form->KisyuMenuClick();
        QVERIFY(Form->Controls().SearchMenu->isEnabled());
        QVERIFY(Form->Controls().FindNext->isEnabled());
        QVERIFY(Form->Controls().KD1->isEnabled());
        Script().InputAnswers.push_back(QStringLiteral("abc"));
        Form->Controls().SearchMenu->trigger();
        QCOMPARE(Current(), QStringLiteral("0:ABC1"));
        Form->Controls().FindNext->trigger();
        QCOMPARE(Current(), QStringLiteral("1:abc1"));
        Form->Controls().KD1->trigger();
        QCOMPARE(Script().Messages.size(), size_t(1));
    }

private:
    ScriptedUiServices& Script() { return Ui->Services; }

    void WriteFile(const QString& path, const std::string& bytes)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a caller loads it.
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
    }

    // One machine file per list of names (UTF-8), loaded in order; the last is current.
    void Library(const std::vector<std::vector<std::string>>& files)
    {
        // The file number in Current()'s answer is the index in this list, as long as nothing was
        // loaded before. An empty list loads nothing and only refreshes the browser.
        for (size_t i = 0; i < files.size(); ++i) {
            std::string bytes;
            for (const std::string& name : files[i])
                bytes += Line(name);
            const QString path = Dir->filePath(QStringLiteral("lib%1.csv").arg(i));
            WriteFile(path, bytes);
            QVERIFY(Form->PFile()->LoadLibraryFile(path.toStdString(), OpenMode::Read));
        }
        Form->BrowserRefresh(1);
    }

    // "file:name" of the current machine; checks that the list shows it selected.
    QString Current()
    {
        // A mismatch between the library and the list is answered as text rather than checked
        // here, so the caller's QCOMPARE fails at its own line and shows what the list held.
        const TPFile& file = *Form->PFile();
        const QString name = QString::fromStdString(Cp932ToUtf8(file.CurrentMachine().Name));
        TListItem* row = Form->Controls().LV->currentItem();
        if (!row || row->text(0) != name || !row->isSelected())
            return QStringLiteral("list shows ") + (row ? row->text(0) : QStringLiteral("nothing"));
        return QStringLiteral("%1:%2").arg(file.CurrentFile()).arg(name);
    }

    void Show()
    {
        Form->show();
        // Showing a window does not make it active at once, so activation is requested and then
        // waited for before any key is sent.
        QApplication::setActiveWindow(Form.get());
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    }

    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<ScopedScriptedUi> Ui;
    std::unique_ptr<TForm1> Form;
};

QTEST_MAIN(SearchCommandsTest)
#include "SearchCommandsTest.moc"
