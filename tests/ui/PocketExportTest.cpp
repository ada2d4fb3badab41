// The file menu's 携帯用ページを書き出す…: the halls and files chosen in its dialog are the
// page's, the page is written where the save dialog says, and a refused write leaves no file.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include "MainWindowSupport.h"
#include "ui/main/TPocketDialog.h"

// Runs the pocket page export from the menu action to the file on disk, and checks the dialog
// alone for the rule that enables OK. The menu tests fill a folder, start the form on it and queue
// the answers for the save dialog and the message box before they trigger the menu. The pocket
// dialog is worked by a zero-delay timer, and the page, the messages and the folder are checked
// after the trigger returns.
class PocketExportTest : public QObject
{
    Q_OBJECT

private slots:
    void WritesTheChosenHallsAndFiles()
    {
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("台A")});
        folder.WriteFile(QStringLiteral("b.txt"), {MachineLine("台B"), MachineLine("台C")});
        folder.ListFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        {
            TIniFile ini(folder.SettingsPath());
            const char* pattern =
                ",0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,1,0,0";
            // The hall's name is the key, in CP932 bytes; the value is two figures of its own
            // followed by the part both halls share.
            ini.WriteString("cond", Utf8ToCp932("標準"), std::string("2.500,25.0") + pattern);
            ini.WriteString("cond", Utf8ToCp932("駅前"), std::string("3.000,27.0") + pattern);
        }
        TForm1& form = folder.Start();
        const QString out = folder.Path(QStringLiteral("pocket.html"));
        folder.Script().SaveAnswers = {out};
        folder.Script().MessageAnswers = {MsgResult::Ok};
        QStringList halls, files;
        // The timer must be set before the trigger, which does not return until the modal dialog
        // closes; the dialog's own event loop fires it. Without a pocket dialog the lists stay
        // empty and the first check below fails.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TPocketDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The texts are copied out while the dialog is open, since the checks run after it has
            // closed.
            for (int i = 0; i < dialog->HallList->count(); ++i)
                halls << dialog->HallList->item(i)->text();
            for (int i = 0; i < dialog->FileList->count(); ++i)
                files << dialog->FileList->item(i)->text();
            // Only 駅前 and b.txt.
            for (int i = 0; i < dialog->HallList->count(); ++i)
                if (dialog->HallList->item(i)->text() != QString::fromUtf8("駅前"))
                    dialog->HallList->item(i)->setCheckState(Qt::Unchecked);
            // Row 0 is a.txt, in the order given to ListFiles; the check of files[1] below
            // confirms that order.
            dialog->FileList->item(0)->setCheckState(Qt::Unchecked);
            dialog->OkButton->click();
        });
        form.Controls().PocketMenu->trigger();
        QVERIFY2(halls.contains(QString::fromUtf8("標準")), qPrintable(halls.join(u',')));
        QVERIFY(halls.contains(QString::fromUtf8("駅前")));
        QCOMPARE(files.size(), 2);
        QVERIFY(files[1].endsWith(QStringLiteral("b.txt")));
        const QByteArray page = folder.ReadFile(QStringLiteral("pocket.html"));
        QVERIFY(page.startsWith("<!DOCTYPE html>"));
        QVERIFY(page.contains("\"name\":\"駅前\""));
        QVERIFY(!page.contains("\"name\":\"標準\""));
        QVERIFY(page.contains("\"name\":\"台B\""));
        QVERIFY(page.contains("\"name\":\"台C\""));
        QVERIFY(!page.contains("\"name\":\"台A\""));
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        // The second figure counts machines, not files: b.txt alone is chosen, but it holds 台B and
        // 台C.
        QVERIFY(folder.Script().Messages[0].Text.contains(QString::fromUtf8("1 ホール、2 機種")));
    }

    // OK needs a checked row in both lists, and follows each change of a check mark at once.
    void NothingCheckedCannotBeWritten()
    {
        TPocketDialog dialog({QStringLiteral("標準")}, {QStringLiteral("a.txt")});
        QVERIFY(dialog.OkButton->isEnabled());
        dialog.FileList->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!dialog.OkButton->isEnabled());
        // The file is checked again first, so that the unchecked hall alone disables OK in the
        // last step.
        dialog.FileList->item(0)->setCheckState(Qt::Checked);
        dialog.HallList->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(!dialog.OkButton->isEnabled());
    }

    void ARefusedWriteSaysSoAndLeavesNoFile()
    {
        TMainWindowFolder folder;
        folder.WriteFile(QStringLiteral("a.txt"), {MachineLine("台A")});
        folder.ListFiles({QStringLiteral("a.txt")});
        TForm1& form = folder.Start();
        // The folder in this path is not made, so the file cannot be created there.
        const QString out = folder.Path(QStringLiteral("no-such-folder/pocket.html"));
        folder.Script().SaveAnswers = {out};
        folder.Script().MessageAnswers = {MsgResult::Ok};
        // Tells a refused write from a dialog that never opened, which would leave no file either.
        bool answered = false;
        QTimer::singleShot(0, [&answered] {
            if (auto* dialog = qobject_cast<TPocketDialog*>(QApplication::activeModalWidget())) {
                answered = true;
                dialog->OkButton->click();
            }
        });
        form.Controls().PocketMenu->trigger();
        QVERIFY(answered);
        // Exactly one message: the refusal, with no report of success beside it.
        QCOMPARE(folder.Script().Messages.size(), size_t(1));
        QVERIFY(folder.Script().Messages[0].Text.contains(QString::fromUtf8("に書き込めません")));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(PocketExportTest)
#include "PocketExportTest.moc"
