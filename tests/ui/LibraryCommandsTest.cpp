// The main window's library and machine commands against a real TForm1: open, create, save
// as, move, remove, undo, edit and new through the editor, add a copy, cut, copy, paste,
// delete and select all, with scripted dialogs and the real clipboard.
#include <QApplication>
#include <QDir>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "MachineEditorSupport.h"
#include "platform/NumberText.h"
#include "platform/TIniFile.h"
#include "ui/main/MainWindow.h"
#include "ui/editors/MachineEditor.h"
#include "ui/platform/QtUiServices.h"
#include "ui/platform/ScriptedUiServices.h"
#include "ui/platform/UiText.h"

namespace
{

// Scripted dialogs, but the clipboard is the application's own.
class TRealClipboardUi : public ScriptedUiServices
{
public:
    // Forwarding to the application's clipboard lets a test preset the text a paste will read, or
    // check what a copy or cut wrote, through QGuiApplication::clipboard() and without asking the
    // services.
    QString ClipboardText() override { return QGuiApplication::clipboard()->text(); }
    void SetClipboardText(const QString& text) override
    {
        QGuiApplication::clipboard()->setText(text);
    }
};

// Seven machines; in the list's order A1, B2, C3, D4, E5, F6, G7.
const std::initializer_list<const char*> SevenLines = {
    "G7,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0",
    "A1,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0",
    "C3,310.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0",
    "B2,320.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0",
    "E5,330.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0",
    "D4,340.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0",
    "F6,350.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0",
};

// The clipboard's line break between copied machines.
const QString Crlf = QStringLiteral("\r\n");

// Builds a line in the layout of SevenLines, so Line("C3", 310) equals that entry character for
// character. The ".0" is part of the pattern, so whole ratios alone can be expressed. The name is
// filled in first, so it must not itself contain a marker such as %2.
QString Line(const char* name, int ratio)
{
    return QStringLiteral("%1,%2.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0")
        .arg(U(name))
        .arg(ratio);
}

// Runs `act` on the machine-spec editor once it is open (modally, inside the command).
void WhenEditorOpens(const std::function<void(TForm6&)>& act)
{
    // The command blocks in the editor's own event loop, so code after the command would run too
    // late. A zero timer armed beforehand fires inside that loop, which is why WhenEditorOpens
    // must be called before the menu click and once for each expected opening.
    QTimer::singleShot(0, [act] {
        auto* editor = qobject_cast<TForm6*>(QApplication::activeModalWidget());
        // A failed check in here returns from the lambda alone; the test function goes on and its
        // later checks still run.
        QVERIFY2(editor, "the machine-spec editor did not open");
        act(*editor);
        // A failed QCOMPARE inside `act` returns early and may leave the editor open. Rejecting it
        // ends the modal loop; otherwise the command would never return and the test would hang.
        if (editor->isVisible())
            editor->done(QDialog::Rejected);
    });
}

} // namespace

// Each private slot below runs between its own init() and cleanup(), so it gets fresh services, a
// fresh scratch folder and a fresh form. A test queues the dialog answers, calls a menu handler on
// the form, then compares the library, the widgets, the files on disk and the recorded messages.
class LibraryCommandsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRealClipboardUi> Services;
    // Holds the machine files and the settings path of one test. The form is given that path, so
    // the folder has to be created before the form and to outlive it.
    std::unique_ptr<TScratchLibrary> Scratch;
    // Owns the window under test; the library is reached through it, so Lib() and Lines() can be
    // used from the end of init() to the start of cleanup().
    std::unique_ptr<TForm1> Form;

    // The library belongs to the form. Calls made through this reference bypass the menu handlers,
    // so the widgets are not necessarily up to date afterwards; tests that need them to be call
    // BrowserRefresh.
    TPFile& Lib() { return *Form->PFile(); }
    // Takes the file's position in the library, counted from 0 in the order of the tree, and gives
    // the machines held in memory, which can differ from the file on disk until a save.
    const TLineList& Lines(int file) { return Lib().Lines(file); }

    // Adds the files of the scratch folder through "開いて追加".
    void Open(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths << Scratch->Path(name);
        // The answer is queued before the click because the scripted dialog replies at once from
        // the queue. All names go in as one multiple selection, so one call to Open makes one
        // dialog.
        Services->OpenAnswers.push_back(paths);
        Form->OpenMenuClick();
    }

    // Rows count from 0 in the displayed order. With seven.txt shown, {0, 2, 5} means A1, C3 and
    // F6. A row must exist, because topLevelItem gives null past the end and the result is used
    // unchecked.
    void SelectRows(std::initializer_list<int> rows)
    {
        // Without this the rows left selected by an earlier step would be added to the new ones,
        // and a cut or delete would take too many machines.
        Form->Controls().LV->clearSelection();
        for (int row : rows)
            Form->Controls().LV->topLevelItem(row)->setSelected(true);
    }

    // The library keeps its lines in CP932, so names are converted to UTF-8 before they become
    // QStrings. The result follows the library's line order, which lets a test check sorting and
    // content in one comparison.
    QStringList Names(int file)
    {
        QStringList names;
        for (const std::string& line : Lines(file))
            names << QString::fromStdString(Cp932ToUtf8(TPFile::LineName(line)));
        return names;
    }

private slots:
    // The services are installed and the settings path exists before the form is built, so the
    // constructor already finds both. The library starts without files, which the tests rely on
    // when they count from 0.
    void init()
    {
        Services = std::make_unique<TRealClipboardUi>();
        SetUi(Services.get());
        // The clipboard outlives a single test, so text left by the previous one would otherwise
        // be there for a paste.
        QGuiApplication::clipboard()->clear();
        Scratch = std::make_unique<TScratchLibrary>();
        Scratch->WriteFile(QStringLiteral("seven.txt"), SevenLines);
        Scratch->WriteFile(QStringLiteral("two.txt"),
                           {"P1,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0",
                            "Q2,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0"});
        Scratch->WriteFile(QStringLiteral("empty.csv"), {});
        Form = std::make_unique<TForm1>(Scratch->SettingsPath());
    }
    // Takes things down in the reverse order of init(): the form goes while its folder and
    // services still exist, and SetUi(nullptr) drops the raw pointer before the object behind it
    // is destroyed.
    void cleanup()
    {
        Form.reset();
        Scratch.reset();
        SetUi(nullptr);
        Services.reset();
    }

    void OpenAddsTheChosenFilesInOrder()
    {
        Scratch->WriteFile(QStringLiteral("bad.txt"),
                           {"OK1,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0",
                            "bad,abc,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0",
                            "OK2,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0", "short,line"});
        // Clears the modified state first, so that Modified() below can be put down to the open
        // alone.
        Lib().MarkSaved();
        Open({QStringLiteral("seven.txt"), QStringLiteral("missing.txt"), QStringLiteral("bad.txt"),
              QStringLiteral("seven.txt")});

        const FileDialogOptions& asked = Services->Dialogs.at(0);
        QCOMPARE(asked.Title, QString::fromUtf8("開いてﾗｲﾌﾞﾗﾘに追加"));
        QCOMPARE(asked.DefaultExt, QStringLiteral("txt"));
        QVERIFY(asked.MultiSelect && asked.MustExist && !asked.OverwritePrompt);

        // The missing file and the repeat add nothing, silently.
        QCOMPARE(Lib().FileCount(), 2);
        // Four names were chosen and two files added, seven.txt at 0 and bad.txt at 1. The last
        // file added becomes current, with its last machine, OK2 at index 1, selected.
        QCOMPARE(Lib().CurrentFile(), 1);
        QCOMPARE(Lines(1).Count(), 2);
        QCOMPARE(Lib().CurrentRecord(), 1);
        QVERIFY(Lib().Modified());
        // The tree has one root item, and the library files are its children.
        QCOMPARE(Form->Controls().TV->topLevelItem(0)->childCount(), 2);
        QCOMPARE(Form->Controls().LV->topLevelItemCount(), 2);
        QVERIFY(!Lib().UndoAvailable());

        // One message for the skipped lines, naming the file and the lines.
        QCOMPARE(Services->Messages.size(), size_t(1));
        const QString& text = Services->Messages[0].Text;
        QVERIFY2(text.contains(Scratch->Path(QStringLiteral("bad.txt"))), qPrintable(text));
        // The message counts lines from 1 over the whole file, so the skipped entries are the 2nd
        // and the 4th.
        QVERIFY2(text.contains(QString::fromUtf8("2行目")) &&
                     text.contains(QString::fromUtf8("4行目")),
                 qPrintable(text));
    }

    // Opening a file changes the library list alone: the save writes the settings file and no
    // machine file, so the files keep the user's line order. A file whose reading skipped
    // lines is written over only when the user agrees, after its machines changed.
    void SaveAfterOpenWritesOnlyTheListAndAsksBeforeLosingSkippedLines()
    {
        std::string bad = Utf8ToCp932("OK1,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0\r\n");
        // Two more lines that cannot be read: "abc,def" has too few fields, and in the last one
        // 0x82 opens a two-byte CP932 character that the comma cannot complete. That makes the 2
        // skipped lines named in the question below. The comma also ends the hex escape in the
        // literal.
        bad += "abc,def\r\nCR\x82,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0\r\n";
        QFile badFile(Scratch->Path(QStringLiteral("bad.txt")));
        // Opened without the Text flag, so the bytes, the broken character and the line ends
        // included, reach the disk exactly as built and can be compared byte for byte later.
        QVERIFY(badFile.open(QIODevice::WriteOnly));
        badFile.write(bad.data(), static_cast<qint64>(bad.size()));
        badFile.close();
        const QByteArray seven = Scratch->ReadFile(QStringLiteral("seven.txt"));
        Open({QStringLiteral("seven.txt"), QStringLiteral("bad.txt")});
        Services->Messages.clear(); // the skipped-lines report
        Form->SaveMenuClick();
        QCOMPARE(Scratch->ReadFile(QStringLiteral("seven.txt")), seven);
        QCOMPARE(Scratch->ReadFile(QStringLiteral("bad.txt")), QByteArray::fromStdString(bad));
        QVERIFY(!QFile::exists(Scratch->Path(QStringLiteral("bad.txt.bak"))));
        QVERIFY(Services->Messages.empty());
        // Files are numbered from 0 in the settings, so file1 is the second one opened, bad.txt.
        QCOMPARE(TIniFile(Scratch->SettingsPath()).ReadString("FileLib0", "file1", ""),
                 Scratch->LibraryPath(QStringLiteral("bad.txt")));
        QVERIFY(!Lib().Modified());

        // bad.txt was opened last and is the current file, so the paste changes it and leaves
        // seven.txt untouched. That is why the next save has a reason to ask about bad.txt.
        Lib().PasteMachines(Line("P1", 300).toStdString() + "\n");
        // After a No the bytes on disk stay the same and the library stays modified, so the
        // following save puts the question again.
        Services->MessageAnswers = {MsgResult::No};
        Form->SaveMenuClick();
        QCOMPARE(Services->Messages.size(), size_t(1));
        const auto& asked = Services->Messages[0];
        QCOMPARE(asked.Caption, U("変更の保存確認"));
        QVERIFY2(asked.Text.contains(Scratch->Path(QStringLiteral("bad.txt"))) &&
                     asked.Text.contains(U("読み込めなかった行が2行")) &&
                     asked.Text.contains(U("上書きしますか？")),
                 qPrintable(asked.Text));
        QCOMPARE(asked.Buttons, MsgButtons::YesNo);
        QCOMPARE(Scratch->ReadFile(QStringLiteral("bad.txt")), QByteArray::fromStdString(bad));
        QVERIFY(Lib().Modified());

        Services->MessageAnswers = {MsgResult::Yes};
        Form->SaveMenuClick();
        QVERIFY(Scratch->ReadFile(QStringLiteral("bad.txt")).contains("P1,"));
        // The backup holds the old bytes, including the two lines that could not be read and are
        // therefore absent from the rewritten file.
        QCOMPARE(Scratch->ReadFile(QStringLiteral("bad.txt.bak")), QByteArray::fromStdString(bad));
        QCOMPARE(Scratch->ReadFile(QStringLiteral("seven.txt")), seven);
        QVERIFY(!Lib().Modified());
    }

    // The open dialog shows both kinds of machine file at first, and all files on request; the
    // file dialogs start in the current library file's folder, else in the user's data folder.
    void FileDialogsStartBesideTheCurrentFile()
    {
        QVERIFY(QDir().mkpath(Scratch->Path(QStringLiteral("sub"))));
        QVERIFY(QDir().mkpath(Scratch->Path(QStringLiteral("data"))));
        Scratch->WriteFile(QStringLiteral("sub/three.csv"),
                           {"R3,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0"});
        Form->SetDataFolder(Scratch->Path(QStringLiteral("data")).toStdString());
        // No answer is queued, which the scripted dialog treats as a cancel; its options are
        // recorded all the same and become dialogs[0].
        Form->OpenMenuClick(); // cancelled
        Open({QStringLiteral("sub/three.csv")});
        // An empty path is the scripted form of a cancelled save dialog.
        Services->SaveAnswers = {QString()};
        Form->CreateMenuClick(); // cancelled

        const auto& dialogs = Services->Dialogs;
        QCOMPARE(dialogs.size(), size_t(3));
        QCOMPARE(dialogs[0].Folder, Scratch->Path(QStringLiteral("data")));
        // The second dialog still starts in the data folder, because the library was empty when it
        // was shown. The third starts in "sub", since three.csv had become the current file by
        // then.
        QCOMPARE(dialogs[1].Folder, Scratch->Path(QStringLiteral("data")));
        QCOMPARE(dialogs[2].Folder, Scratch->Path(QStringLiteral("sub")));
        QCOMPARE(QtNameFilters(dialogs[0].Filter),
                 QStringList({QString::fromUtf8("機種ﾌｧｲﾙ (*.txt *.csv)"),
                              QString::fromUtf8("csvﾌｧｲﾙ (*.csv)"),
                              QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ (*.txt)"),
                              QString::fromUtf8("すべてのﾌｧｲﾙ (*)")}));
        // The index counts from 1, so this is the first entry, the one that covers both .txt and
        // .csv.
        QCOMPARE(dialogs[0].FilterIndex, 1);
        QCOMPARE(Lib().FileCount(), 1);
    }

    // A UTF-8 machine file is named and read converted only when the user agrees.
    void OpenAsksBeforeConvertingAUtf8File()
    {
        QFile utf8(Scratch->Path(QStringLiteral("utf8.txt")));
        QVERIFY(utf8.open(QIODevice::WriteOnly));
        // Written as raw UTF-8 bytes, unlike the other machine files, so that the open has
        // something to convert.
        utf8.write(
            QString::fromUtf8("CR海物語,319.7,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100\n")
                .toUtf8());
        utf8.close();
        Services->MessageAnswers = {MsgResult::No};
        Open({QStringLiteral("utf8.txt")});
        QCOMPARE(Lib().FileCount(), 0);
        QCOMPARE(Services->Messages.size(), size_t(1));
        const auto& question = Services->Messages[0];
        QVERIFY2(question.Text.startsWith(Scratch->Path(QStringLiteral("utf8.txt")) +
                                          U(" は UTF-8 で保存されています。")),
                 qPrintable(question.Text));
        QCOMPARE(question.Buttons, MsgButtons::YesNo);

        Services->MessageAnswers = {MsgResult::Yes};
        Open({QStringLiteral("utf8.txt")});
        QCOMPARE(Lib().FileCount(), 1);
        // Names() converts from CP932, so getting the original name back shows that the library
        // holds the converted text and not the UTF-8 bytes.
        QCOMPARE(Names(0), QStringList({U("CR海物語")}));
        // The messages are not cleared in between: one question from the refused open and one from
        // the accepted open make 2, and the conversion adds no further message.
        QCOMPARE(Services->Messages.size(), size_t(2));
    }

    // Another path to a file of the library (a link to its folder) is refused, naming the file
    // it is; the same path again stays silent.
    void OpenRefusesASecondPathToALibraryFile()
    {
        // Path("") is the scratch folder itself, so "linked" leads back into it, and
        // linked/two.txt is the same file as two.txt under a different path.
        QVERIFY(QFile::link(Scratch->Path(QStringLiteral("")),
                            Scratch->Path(QStringLiteral("linked"))));
        Open({QStringLiteral("two.txt"), QStringLiteral("linked/two.txt"),
              QStringLiteral("two.txt")});
        QCOMPARE(Lib().FileCount(), 1);
        // Three names give one file and one message: the first is added, the linked path is
        // refused with a text, and the plain repeat is dropped without one.
        QCOMPARE(Services->Messages.size(), size_t(1));
        const QString& text = Services->Messages[0].Text;
        QVERIFY2(
            text.contains(Scratch->Path(QStringLiteral("linked/two.txt"))) &&
                text.contains(U("」は、ﾗｲﾌﾞﾗﾘにある「") + Scratch->Path(QStringLiteral("two.txt"))),
            qPrintable(text));
    }

    // Nor do create and save as reach a library file through a link.
    void CreateAndSaveAsRefuseALinkToALibraryFile()
    {
        QVERIFY(QFile::link(Scratch->Path(QStringLiteral("")),
                            Scratch->Path(QStringLiteral("linked"))));
        // two.txt goes in first so that seven.txt is current. A save as that followed the link
        // would then write seven machines over the two, and the comparison of the bytes would show
        // it.
        Open({QStringLiteral("two.txt"), QStringLiteral("seven.txt")});
        QCOMPARE(Lib().CurrentFile(), 1);
        const QByteArray two = Scratch->ReadFile(QStringLiteral("two.txt"));
        Services->SaveAnswers = {Scratch->Path(QStringLiteral("linked/two.txt")),
                                 Scratch->Path(QStringLiteral("linked/two.txt"))};
        Form->AnotherMenuClick();
        Form->CreateMenuClick();
        QCOMPARE(Lib().FileCount(), 2);
        QCOMPARE(Scratch->ReadFile(QStringLiteral("two.txt")), two);
        QCOMPARE(Services->Messages.size(), size_t(2));
        // The refusals differ by command: message 0 comes from the save as, message 1 from the
        // create.
        QVERIFY(Services->Messages[0].Text.contains(U("ﾗｲﾌﾞﾗﾘにある別のﾌｧｲﾙです")));
        QVERIFY(Services->Messages[1].Text.contains(U("と同じﾌｧｲﾙです")));
    }

    void OpenRefusesAPathTheLibraryCannotHold()
    {
        // Neither the accented e nor the euro sign has a CP932 code, so this path cannot be stored
        // in the library at all.
        const QString name = QString::fromUtf8("caf\u00e9\u20ac.txt");
        Scratch->WriteFile(name, SevenLines);
        // A wave dash converts, but reads back as a full-width tilde: another file's name.
        const QString waveDash = QString::fromUtf8("a\u301cb.txt");
        Scratch->WriteFile(waveDash, SevenLines);
        Open({name, waveDash, QStringLiteral("two.txt")});
        QCOMPARE(Lib().FileCount(), 1);
        // two.txt ends up at index 0, so the refused names before it neither stop the rest of the
        // selection nor leave a gap.
        QCOMPARE(Names(0), QStringList({QStringLiteral("P1"), QStringLiteral("Q2")}));
        QCOMPARE(Services->Messages.size(), size_t(2));
        QVERIFY(Services->Messages[0].Text.contains(name));
        QVERIFY(Services->Messages[1].Text.contains(waveDash));
        // Nor does creating or saving under such a name write a file beside it.
        Services->SaveAnswers = {Scratch->Path(QString::fromUtf8("n\u301c.txt")),
                                 Scratch->Path(QString::fromUtf8("s\u301c.txt"))};
        Form->CreateMenuClick();
        Form->AnotherMenuClick();
        QCOMPARE(Lib().FileCount(), 1);
        // Looks for both spellings, the wave dash as typed and the full-width tilde it would turn
        // into after a trip through CP932, since a file under either name would be wrong.
        for (const char* written : {"n\u301c.txt", "n\uff5e.txt", "s\u301c.txt", "s\uff5e.txt"})
            QVERIFY2(!QFile::exists(Scratch->Path(QString::fromUtf8(written))), written);
        // Two messages from the open plus one each from the create and the save as.
        QCOMPARE(Services->Messages.size(), size_t(4));

        // A cancelled dialog changes nothing.
        Lib().MarkSaved();
        Form->OpenMenuClick();
        QCOMPARE(Lib().FileCount(), 1);
        QVERIFY(!Lib().Modified());
    }

    void CopyPutsTheSelectedLinesEachWithCrLf()
    {
        Open({QStringLiteral("seven.txt")});
        SelectRows({0, 2, 5});
        Form->CopyMenuClick();
        // The text follows the list's order, and the last line ends with CR LF too, so copied
        // blocks can be joined without running two machines together.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString(Line("A1", 300) + Crlf + Line("C3", 310) + Crlf + Line("F6", 350) + Crlf));
        QCOMPARE(Lines(0).Count(), 7);
        QVERIFY(!Lib().UndoAvailable());

        // No row selected: an empty text, and a paste of it adds nothing.
        Form->Controls().LV->clearSelection();
        // Copying nothing replaces the earlier text instead of keeping it; otherwise the paste
        // below would add A1, C3 and F6 to two.txt.
        Form->CopyMenuClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        Open({QStringLiteral("two.txt")});
        Form->PasteMenuClick();
        QCOMPARE(Lines(1).Count(), 2);
    }

    void CutRemovesTheRowsAndOneUndoBringsThemBack()
    {
        Open({QStringLiteral("seven.txt")});
        Lib().MarkSaved();
        SelectRows({0, 2, 5});
        Form->CutMenuClick();
        QCOMPARE(Names(0), QStringList({QStringLiteral("B2"), QStringLiteral("D4"),
                                        QStringLiteral("E5"), QStringLiteral("G7")}));
        QCOMPARE(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), 3);
        QVERIFY(Lib().Modified());
        QCOMPARE(Form->Controls().LV->topLevelItemCount(), 4);

        // The cut removed three rows but took one snapshot, so one undo restores them all. The
        // modified state comes back with it, and as the library was marked saved before the cut,
        // it is unmodified again.
        Form->Undo1Click();
        QCOMPARE(Names(0),
                 QStringList({QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3"),
                              QStringLiteral("D4"), QStringLiteral("E5"), QStringLiteral("F6"),
                              QStringLiteral("G7")}));
        QVERIFY(!Lib().Modified());
        QVERIFY(!Lib().UndoAvailable());
        QCOMPARE(Form->Controls().LV->topLevelItemCount(), 7);

        // A second undo has nothing left to restore.
        SelectRows({1});
        Form->DeleteDataMenuClick();
        QCOMPARE(Lines(0).Count(), 6);
        Form->Undo1Click();
        // One level of undo is kept: the delete goes from 7 to 6, the first undo returns to 7, and
        // this one finds no snapshot and changes nothing.
        Form->Undo1Click();
        QCOMPARE(Lines(0).Count(), 7);
    }

    void PasteAddsTheLinesThatPass()
    {
        Open({QStringLiteral("seven.txt"), QStringLiteral("two.txt")});
        Lib().MarkSaved();
        const QString euro =
            QString::fromUtf8("X\u20ac,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0");
        // Five lines, of which N1 and M2 pass. P1 comes with ratio 305 instead of 300, so the
        // match on the name is enough to reject it, and a rejected line does not stop the lines
        // after it.
        QGuiApplication::clipboard()->setText(Line("N1", 300) + Crlf + euro + Crlf +
                                              Line("P1", 305) + Crlf + Line("M2", 300) + Crlf +
                                              Line(qPrintable(QString(190, u'L')), 300) + Crlf);
        Form->PasteMenuClick();
        // P1 is taken, the euro sign has no CP932 code, the long line cannot be read back.
        QCOMPARE(Names(1), QStringList({QStringLiteral("M2"), QStringLiteral("N1"),
                                        QStringLiteral("P1"), QStringLiteral("Q2")}));
        QCOMPARE(Lib().CurrentRecord(), 0); // M2, the last one pasted
        QCOMPARE(Form->Controls().LV->topLevelItemCount(), 4);
        QVERIFY(Lib().Modified());
        QVERIFY(Services->Messages.empty());

        // Both pasted machines go in one step, because the snapshot covers the whole paste.
        Form->Undo1Click();
        QCOMPARE(Names(1), QStringList({QStringLiteral("P1"), QStringLiteral("Q2")}));
    }

    void PasteEndsAtALineThatDoesNotConvert()
    {
        Open({QStringLiteral("two.txt")});
        // Unlike a taken name, a field that is not a number ends the paste: R1 is stored, R2 fails
        // at "12a", and R3 is never reached although it is well formed.
        QGuiApplication::clipboard()->setText(
            Line("R1", 300) + u'\n' +
            QStringLiteral("R2,12a,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0\n") + Line("R3", 300) +
            u'\n');
        Form->PasteMenuClick();
        QCOMPARE(Names(0),
                 QStringList({QStringLiteral("P1"), QStringLiteral("Q2"), QStringLiteral("R1")}));
        QCOMPARE(Services->Messages.size(), size_t(1));
        QCOMPARE(Services->Messages[0].Text,
                 QString::fromUtf8("'12a' は浮動小数点数ではありません"));
        // The list shows the file's lines, so the rows still name the right machines.
        QCOMPARE(Form->Controls().LV->topLevelItemCount(), 3);
        // R1 was added before the paste stopped, so there is a change that can be undone.
        QVERIFY(Lib().UndoAvailable());
    }

    void SelectAllAndDeleteMoreThanTenThousandRows()
    {
        std::string bytes;
        // Gives M00000 to M10049. The zero padding keeps the names unique and makes their text
        // order the same as their number order.
        for (int i = 0; i < 10050; ++i)
            bytes += Format("M%05d,300.0,2000,5,1.500,3,0.500,1,2000,0,1,0.500,5,0\r\n", i);
        QFile file(Scratch->Path(QStringLiteral("many.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        Open({QStringLiteral("many.txt")});
        QCOMPARE(Lines(0).Count(), 10050);
        Form->SelectAllClick();
        Form->DeleteDataMenuClick();
        QCOMPARE(Lines(0).Count(), 0);
        // A file without machines has no current record, which is shown as -1.
        QCOMPARE(Lib().CurrentRecord(), -1);
        Form->Undo1Click();
        QCOMPARE(Lines(0).Count(), 10050);
    }

    void MoveSwapsWithTheNeighbourUnlessAtTheEnd()
    {
        Open({QStringLiteral("seven.txt"), QStringLiteral("two.txt"), QStringLiteral("empty.csv")});
        Lib().MarkSaved();
        // The argument is the direction: 1 moves the current file down, -1 moves it up.
        Form->MoveUpMenuClick(1); // down on the last file
        QCOMPARE(Lib().CurrentFile(), 2);
        // A move that cannot be made must not take a snapshot either, or it would use up the undo
        // of an earlier command.
        QVERIFY(!Lib().UndoAvailable() && !Lib().Modified());

        Lib().SelectFile(0);
        Form->MoveUpMenuClick(-1); // up on the first file
        QVERIFY(!Lib().UndoAvailable() && !Lib().Modified());

        Form->MoveUpMenuClick(1);
        // The selection follows the moved file: seven.txt goes from 0 to 1 and stays current,
        // while two.txt takes its place at 0.
        QCOMPARE(Lib().CurrentFile(), 1);
        QCOMPARE(Lib().Path(0), Scratch->LibraryPath(QStringLiteral("two.txt")));
        QCOMPARE(Lib().Path(1), Scratch->LibraryPath(QStringLiteral("seven.txt")));
        QCOMPARE(Lines(1).Count(), 7);
        QVERIFY(Lib().UndoAvailable() && Lib().Modified());
        // The tree shows the file name without folder and extension, so two.txt appears as "two".
        QCOMPARE(Form->Controls().TV->topLevelItem(0)->child(0)->text(0), QStringLiteral("two"));
        QCOMPARE(Form->Controls().TV->currentItem(),
                 Form->Controls().TV->topLevelItem(0)->child(1));

        Form->Undo1Click();
        QCOMPARE(Lib().Path(0), Scratch->LibraryPath(QStringLiteral("seven.txt")));
        QCOMPARE(Lib().CurrentFile(), 0);
    }

    void RemoveDropsTheFileButNotTheDisk()
    {
        Open({QStringLiteral("seven.txt"), QStringLiteral("two.txt")});
        const QByteArray onDisk = Scratch->ReadFile(QStringLiteral("two.txt"));
        Form->DeleLibMenuClick(); // the last file: the one before becomes current
        QCOMPARE(Lib().FileCount(), 1);
        QCOMPARE(Lib().CurrentFile(), 0);
        QCOMPARE(Form->Controls().LV->topLevelItemCount(), 7);
        QCOMPARE(Scratch->ReadFile(QStringLiteral("two.txt")), onDisk);

        Form->DeleLibMenuClick(); // the only file
        QCOMPARE(Lib().FileCount(), 0);
        QCOMPARE(Lib().CurrentFile(), -1);
        QCOMPARE(Form->Controls().LV->topLevelItemCount(), 0);
        QCOMPARE(Form->Controls().TV->topLevelItem(0)->childCount(), 0);
        QVERIFY(Lib().Modified());

        Form->Undo1Click();
        // The undo takes back the last removal alone. Of the two files removed one returns,
        // because the second removal replaced the snapshot of the first.
        QCOMPARE(Lib().FileCount(), 1);
    }

    void CreateAddsAnEmptyFileEvenOverAnExistingOne()
    {
        // seven.txt exists on disk but has not been opened, so it is not a library file and the
        // create is allowed to take its path.
        Services->SaveAnswers.push_back(Scratch->Path(QStringLiteral("seven.txt")));
        const QByteArray before = Scratch->ReadFile(QStringLiteral("seven.txt"));
        Form->CreateMenuClick();
        const FileDialogOptions& asked = Services->Dialogs.at(0);
        QCOMPARE(asked.Title, QString::fromUtf8("新規作成してﾗｲﾌﾞﾗﾘに追加"));
        QCOMPARE(asked.FileName, QString::fromUtf8("新しいDATA"));
        QVERIFY(asked.OverwritePrompt);
        QCOMPARE(asked.FilterIndex, 2);

        QCOMPARE(Lib().FileCount(), 1);
        QCOMPARE(Lines(0).Count(), 0);
        QVERIFY(Lib().Modified());
        QVERIFY(!Lib().UndoAvailable());
        // Replaced only when the library is written.
        QCOMPARE(Scratch->ReadFile(QStringLiteral("seven.txt")), before);
        QVERIFY(Lib().WriteAllFiles());
        QCOMPARE(Scratch->ReadFile(QStringLiteral("seven.txt")), QByteArray());

        // A new file is created on the disk.
        Services->SaveAnswers.push_back(Scratch->Path(QStringLiteral("new.txt")));
        Form->CreateMenuClick();
        QCOMPARE(Lib().FileCount(), 2);
        // Checked without a write of the library in between: a path that did not exist before is
        // made at once, unlike the existing file above.
        QVERIFY(QFile::exists(Scratch->Path(QStringLiteral("new.txt"))));
    }

    void CreateThatCannotMakeTheFileSaysSo()
    {
        // The folder "no/such" does not exist, so the file cannot be made there, and it must not
        // enter the library either.
        const QString path = Scratch->Path(QStringLiteral("no/such/folder.txt"));
        Services->SaveAnswers.push_back(path);
        Form->CreateMenuClick();
        QCOMPARE(Lib().FileCount(), 0);
        QCOMPARE(Services->Messages.size(), size_t(1));
        QCOMPARE(Services->Messages[0].Text, QString::fromUtf8("%1 に書き込めません").arg(path));
    }

    void SaveAsWritesTheCurrentFileAndAddsIt()
    {
        Open({QStringLiteral("two.txt"), QStringLiteral("seven.txt")});
        const std::string sevenPath = Scratch->LibraryPath(QStringLiteral("seven.txt"));
        // The open left the last machine of seven.txt current, so this takes it from 7 to 6
        // machines. The 6 line ends counted after the save as show that the memory was written and
        // the disk file not just copied.
        Lib().DeleteMachine(); // in memory only; the save as writes what the library holds

        // Under its own path: rewritten, nothing added.
        Services->SaveAnswers.push_back(Scratch->Path(QStringLiteral("seven.txt")));
        Form->AnotherMenuClick();
        // Dialog 0 was the one shown by Open, so the first save as is number 1. It proposes the
        // full path of the current file.
        QCOMPARE(Services->Dialogs.at(1).FileName, Scratch->Path(QStringLiteral("seven.txt")));
        QCOMPARE(Services->Dialogs.at(1).Title, QString::fromUtf8("別名保存してﾗｲﾌﾞﾗﾘに追加"));
        QCOMPARE(Lib().FileCount(), 2);
        QCOMPARE(Scratch->ReadFile(QStringLiteral("seven.txt")).count("\r\n"), 6);

        // Under a new path: written and added as the current file.
        Services->SaveAnswers.push_back(Scratch->Path(QStringLiteral("copy.txt")));
        Form->AnotherMenuClick();
        QCOMPARE(Lib().FileCount(), 3);
        QCOMPARE(Lib().CurrentFile(), 2);
        // The new entry holds the same machines as the file it was saved from, which itself stays
        // in the library at index 1.
        QVERIFY(Lines(2) == Lines(1));
        QVERIFY(Lib().Modified());
        QVERIFY(Services->Messages.empty());

        // Over another file of the library, or where nothing can be written: refused.
        const QByteArray two = Scratch->ReadFile(QStringLiteral("two.txt"));
        Services->SaveAnswers.push_back(Scratch->Path(QStringLiteral("two.txt")));
        // copy.txt is current now, and two.txt belongs to the library, so writing there would put
        // one library file's machines into another.
        Form->AnotherMenuClick();
        QCOMPARE(Scratch->ReadFile(QStringLiteral("two.txt")), two);
        Services->SaveAnswers.push_back(Scratch->Path(QStringLiteral("no/such/folder.txt")));
        Form->AnotherMenuClick();
        QCOMPARE(Lib().FileCount(), 3);
        QCOMPARE(Services->Messages.size(), size_t(2));
        QVERIFY(Services->Messages[1].Text.contains(QStringLiteral("no/such/folder.txt")));
    }

    void CloneAddsACopyOnce()
    {
        Open({QStringLiteral("seven.txt")});
        Lib().SelectMachine(0, 2); // C3
        Form->CloneMenuClick();
        const int copy = LineOf(Lib(), 0, "C3~ｺﾋﾟｰ");
        QVERIFY(copy >= 0);
        QCOMPARE(Lib().CurrentRecord(), copy);
        // The copy differs from C3 in its name alone; the ratio of 310 and the other fields are
        // carried over.
        QCOMPARE(LineText(Lib(), 0, copy), Line("C3~ｺﾋﾟｰ", 310));
        QVERIFY(Lib().UndoAvailable());

        // C3 is looked up by name again because adding the copy may have shifted the lines.
        // SelectMachine acts on the library directly, so BrowserRefresh brings the widgets into
        // step before the command runs.
        Lib().SelectMachine(0, LineOf(Lib(), 0, "C3"));
        Form->BrowserRefresh(0);
        Form->CloneMenuClick();
        // The copy's name is already taken, so the second clone adds nothing: 7 machines plus one
        // copy. It shows no message and leaves C3 current.
        QCOMPARE(Lines(0).Count(), 8);
        QVERIFY(Services->Messages.empty());
        QCOMPARE(QString::fromStdString(Cp932ToUtf8(Lib().CurrentMachine().Name)),
                 QStringLiteral("C3"));
    }

    void ShortcutsAndPopUpItemsReachTheCommands()
    {
        Open({QStringLiteral("seven.txt")});
        Form->show();
        QApplication::setActiveWindow(Form.get());
        // Qt delivers shortcuts to the active window, so the key clicks below would have no effect
        // before the form is shown and active.
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        SelectRows({1, 3});
        QTest::keyClick(Form.get(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(Names(0),
                 QStringList({QStringLiteral("A1"), QStringLiteral("C3"), QStringLiteral("E5"),
                              QStringLiteral("F6"), QStringLiteral("G7")}));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString(Line("B2", 320) + Crlf + Line("D4", 340) + Crlf));
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Lines(0).Count(), 7);
        // Undo is used up, so its shortcut does nothing now; the list's pop-up deletes.
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
        SelectRows({0});
        // Triggers the pop-up's own action instead of calling the handler, so the connection
        // between the two is tested as well.
        Form->Controls().DeleteDataMenu1->trigger();
        QCOMPARE(Lines(0).Count(), 6);
    }

    void EditStoresThroughTheEditorAndCancelUndoes()
    {
        Open({QStringLiteral("seven.txt")});
        Lib().SelectMachine(0, 1); // B2
        Form->BrowserRefresh(0);
        Lib().MarkSaved();
        WhenEditorOpens([](TForm6& editor) {
            QCOMPARE(editor.windowTitle(), QString::fromUtf8("機種ﾃﾞｰﾀの編集"));
            QCOMPARE(editor.Controls().EditMode, 1);
            QCOMPARE(editor.Controls().NameEdit->text(), QStringLiteral("B2"));
            editor.Controls().NameEdit->setText(QStringLiteral("H8"));
            editor.Controls().OkButton->click();
        });
        Form->UpdateDataMenuClick();
        QCOMPARE(Names(0),
                 QStringList({QStringLiteral("A1"), QStringLiteral("C3"), QStringLiteral("D4"),
                              QStringLiteral("E5"), QStringLiteral("F6"), QStringLiteral("G7"),
                              QStringLiteral("H8")}));
        // Renaming B2 to H8 sorts the machine to the end, and the current record follows it from
        // index 1 to 6.
        QCOMPARE(Lib().CurrentRecord(), 6);
        QVERIFY(Lib().Modified() && Lib().UndoAvailable());

        WhenEditorOpens([](TForm6& editor) {
            editor.Controls().NameEdit->setText(QStringLiteral("Z9"));
            editor.Controls().Button2->click();
        });
        Form->UpdateDataMenuClick();
        // H8 is still at its place, so the text typed before the cancel was not stored.
        QCOMPARE(LineOf(Lib(), 0, "H8"), 6);
        // The edit takes its snapshot before the editor opens, and the cancel uses it up. The undo
        // of the earlier rename is gone as well, since there is one level.
        QVERIFY(!Lib().UndoAvailable());
    }

    void NewMachineStartsFromTheDefaults()
    {
        Form->AddDataMenuClick(); // no file: only the snapshot
        QVERIFY(Lib().UndoAvailable());

        Open({QStringLiteral("two.txt")});
        WhenEditorOpens([](TForm6& editor) {
            QCOMPARE(editor.windowTitle(), QString::fromUtf8("機種ﾃﾞｰﾀの新規追加"));
            // Mode 0 adds a machine, where the edit test sees mode 1.
            QCOMPARE(editor.Controls().EditMode, 0);
            QCOMPARE(editor.Controls().PageControl1->currentIndex(), 0);
            editor.Controls().OkButton->click();
        });
        Form->AddDataMenuClick();
        const int line = LineOf(Lib(), 0, "CR新基準");
        QVERIFY(line >= 0);
        QCOMPARE(LineText(Lib(), 0, line),
                 QString::fromUtf8("CR新基準,359.0,2300,6,1.940,3,0.500,1,2300,0,1,0.500,5,0"));
        QCOMPARE(Lib().CurrentRecord(), line);

        // The same again is a duplicate name: the message, and the file keeps three lines.
        WhenEditorOpens([](TForm6& editor) { editor.Controls().OkButton->click(); });
        Form->AddDataMenuClick();
        // P1, Q2 and the machine added before; that one also stays current after the refusal.
        QCOMPARE(Lines(0).Count(), 3);
        QCOMPARE(Services->Messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(Cp932ToUtf8(Lib().CurrentMachine().Name)),
                 QString::fromUtf8("CR新基準"));
    }
};

// Supplies main() with a QApplication, which the widgets and the clipboard need, and runs the
// slots. The .moc include has to follow the class, because Q_OBJECT is used in a source file and
// not in a header.
QTEST_MAIN(LibraryCommandsTest)
#include "LibraryCommandsTest.moc"
