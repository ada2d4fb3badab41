// The options dialog: what it shows, what OK and cancel leave behind, and how it is left.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>

#include "platform/TIniFile.h"
#include "ui/main/MainWindow.h"
#include "ui/editors/OptionsDialog.h"
#include "ui/platform/ScriptedUiServices.h"

namespace
{

// The four settings the dialog edits, bundled so that a data row can hold a whole before or after
// state. Library is text because the window hands out its library number as a string.
struct Values {
    int FontSize;
    int GraphSize;
    std::string Library;
    int Days;
};

// Takes NextLibraryNumber and not LibraryNumber: the dialog changes the library of the next start,
// while the running one stays as it is.
Values Read(const TForm1& form)
{
    return {form.FontSize(), form.GraphSize(), form.NextLibraryNumber(), form.SimulationDays()};
}

// Goes through the window's own setters, past the limits of the spinners, so a row can also start
// from values such as font size 20 or library 15.
void Set(TForm1& form, const Values& v)
{
    form.ApplyFontSize(v.FontSize);
    form.SetGraphSize(v.GraphSize);
    form.SetNextLibraryNumber(v.Library);
    form.SetSimulationDays(v.Days);
}

bool operator==(const Values& a, const Values& b)
{
    return a.FontSize == b.FontSize && a.GraphSize == b.GraphSize && a.Library == b.Library &&
           a.Days == b.Days;
}

// QTest::toString allocates the text; whoever receives the pointer frees it with delete[], which
// QCOMPARE does for its failure message.
char* Describe(const Values& v)
{
    return QTest::toString(QStringLiteral("font %1 graph %2 library %3 days %4")
                               .arg(v.FontSize)
                               .arg(v.GraphSize)
                               .arg(QString::fromStdString(v.Library))
                               .arg(v.Days));
}

} // namespace

// Lets addColumn and QFETCH carry Values through a QVariant. It has to stand at global scope,
// after the complete type.
Q_DECLARE_METATYPE(Values)

namespace QTest
{
// Makes a failed QCOMPARE print the four fields. The specialisation must come before the first
// comparison of Values, or the general template would already be in use.
template <> char* toString(const Values& v)
{
    return Describe(v);
}
} // namespace QTest

class OptionsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so every row gets a new window. The window
    // is created but not shown; the tests that expect 11 after one step up rely on its font size
    // starting at 10.
    void init()
    {
        Form = std::make_unique<TForm1>(Dir.filePath(QStringLiteral("Tsryn.ini")).toStdString());
    }
    void cleanup() { Form.reset(); }

    void ShowsTheWindowsValuesInItsSpinners()
    {
        Set(*Form, {12, 5, "3", 2500});
        TForm8 dialog(Form.get());
        dialog.show();
        QCOMPARE(dialog.Controls().FontSizeUpDown->value(), 12);
        QCOMPARE(dialog.Controls().GraphSizeUpDown->value(), 5);
        QCOMPARE(dialog.Controls().LibNoUpDown->value(), 3);
        // Compares the text and not the value, because the thousands separator is part of what is
        // checked.
        QCOMPARE(dialog.Controls().SimDaysUpDown->text(), QStringLiteral("2,500"));
        QCOMPARE(dialog.font().pointSize(), 12);
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("ｵﾌﾟｼｮﾝ設定"));
        QVERIFY(dialog.Controls().OKBtn->isDefault());
    }

    void OkAndCancel_data()
    {
        QTest::addColumn<Values>("before");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("steps");
        QTest::addColumn<Values>("after");
        const Values defaults{10, 7, "0", 1000};
        const Values other{12, 5, "3", 2500};
        QTest::newRow("OK untouched") << defaults << true << 0 << defaults;
        QTest::newRow("OK untouched, other values") << other << true << 0 << other;
        // One step adds 1 to font, graph and library but 500 to the days: 1000 becomes 1500.
        QTest::newRow("OK after a step up") << defaults << true << 1 << Values{11, 8, "1", 1500};
        // Two steps down take the font from 12 to 10, the library from 3 to 1 and the days from
        // 2500 to 1500. The graph size goes from 5 to 4 and stays there, since 4 is its minimum.
        QTest::newRow("OK after two steps down") << other << true << -2 << Values{10, 4, "1", 1500};
        QTest::newRow("cancel after steps") << defaults << false << 3 << defaults;
        // Values no spinner can show are kept unless their spinner was moved.
        QTest::newRow("OK keeps out-of-range values")
            << Values{20, 12, "15", 30000} << true << 0 << Values{20, 12, "15", 30000};
    }
    void OkAndCancel()
    {
        QFETCH(Values, before);
        QFETCH(bool, ok);
        QFETCH(int, steps);
        QFETCH(Values, after);
        Set(*Form, before);
        TForm8 dialog(Form.get());
        dialog.show();
        // The casts give the braced list a single element type, which the loop needs to deduce it.
        for (QSpinBox* spinner : {static_cast<QSpinBox*>(dialog.Controls().FontSizeUpDown),
                                  static_cast<QSpinBox*>(dialog.Controls().GraphSizeUpDown),
                                  static_cast<QSpinBox*>(dialog.Controls().LibNoUpDown),
                                  static_cast<QSpinBox*>(dialog.Controls().SimDaysUpDown)})
            for (int i = 0; i < std::abs(steps); ++i)
                QTest::keyClick(spinner, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
        QTest::mouseClick(ok ? dialog.Controls().OKBtn : dialog.Controls().CancelBtn,
                          Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // Checks the window and not the dialog: only OK may carry the spinner values over.
        QCOMPARE(Read(*Form), after);
    }

    void SpinnersStopAtTheirEndsAndTakeNoTyping_data()
    {
        // The index picks from the spinner array in the test body, so the rows and that array must
        // keep the same order.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("maximumText");
        QTest::newRow("font size") << 0 << 8 << 16 << "16";
        QTest::newRow("graph size") << 1 << 4 << 10 << "10";
        QTest::newRow("library") << 2 << 0 << 9 << "9";
        QTest::newRow("days") << 3 << 500 << 20000 << "20,000";
    }
    void SpinnersStopAtTheirEndsAndTakeNoTyping()
    {
        QFETCH(int, index);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, maximumText);
        TForm8 dialog(Form.get());
        dialog.show();
        QSpinBox* spinners[] = {dialog.Controls().FontSizeUpDown, dialog.Controls().GraphSizeUpDown,
                                dialog.Controls().LibNoUpDown, dialog.Controls().SimDaysUpDown};
        QSpinBox* spinner = spinners[index];
        // Sixty presses overshoot every range. The longest is the days, with (20000 - 500) / 500 =
        // 39 steps.
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(spinner, Qt::Key_Up);
        QCOMPARE(spinner->value(), maximum);
        QCOMPARE(spinner->text(), maximumText);
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(spinner, Qt::Key_Down);
        QCOMPARE(spinner->value(), minimum);
        // 7 lies within the graph and library ranges, so a spinner that accepted typing could show
        // it there.
        QTest::keyClicks(spinner, QStringLiteral("7"));
        QCOMPARE(spinner->value(), minimum);
    }

    // The window system shows the dialog again when it comes back from being minimised: the
    // spinners keep what the user moved them to.
    void RestoringTheDialogKeepsTheMovedSpinners()
    {
        TForm8 dialog(Form.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(dialog.Controls().FontSizeUpDown, Qt::Key_Up);
        dialog.showMinimized();
        // Runs the event loop for a moment so that the change of window state is delivered before
        // the next one.
        QTest::qWait(20);
        dialog.showNormal();
        QTest::qWait(20);
        // One step up from 10. Loading the window's values again on each show would put back 10.
        QCOMPARE(dialog.Controls().FontSizeUpDown->value(), 11);
        QTest::mouseClick(dialog.Controls().OKBtn, Qt::LeftButton);
        QCOMPARE(Form->FontSize(), 11);
    }

    void EscAndTheWindowCloseDoNotLeave()
    {
        TForm8 dialog(Form.get());
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // close() returns false when the dialog refuses the close event.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
        // Enter presses OK.
        QTest::keyClick(dialog.Controls().FontSizeUpDown, Qt::Key_Up);
        // The key is sent to the spinner and not to the button, so it also shows that a spinner
        // lets Return through to the default button.
        QTest::keyClick(dialog.Controls().FontSizeUpDown, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Form->FontSize(), 11);
    }

    // The menu command opens the dialog modally; a font size chosen there reaches the tree
    // and the list at once.
    void MenuCommandAppliesTheFontSizeAtOnce()
    {
        bool seen = false;
        // K1Click does not return until the dialog is left, so the steps are queued first and run
        // inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TForm8*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Proves that the queued steps found the dialog; the later checks would otherwise not
            // tell why nothing changed.
            seen = true;
            for (int i = 0; i < 4; ++i)
                QTest::keyClick(dialog->Controls().FontSizeUpDown, Qt::Key_Up);
            QTest::mouseClick(dialog->Controls().OKBtn, Qt::LeftButton);
        });
        Form->K1Click();
        QVERIFY(seen);
        // Four steps up from 10.
        QCOMPARE(Form->FontSize(), 14);
        QCOMPARE(Form->Controls().TV->font().pointSize(), 14);
        QCOMPARE(Form->Controls().LV->font().pointSize(), 14);
        // The command leaves no dialog behind as a child of the window.
        QVERIFY(Form->findChildren<TForm8*>().isEmpty());
    }

    // The running program keeps its library; the next start reads the chosen one.
    void ChosenLibraryIsReadAtTheNextStart()
    {
        // A folder of its own keeps the library lists and the saved choice out of the settings
        // file the other tests share.
        QTemporaryDir dir;
        const std::string settingsPath = dir.filePath(QStringLiteral("Tsryn.ini")).toStdString();
        const std::string first = dir.filePath(QStringLiteral("first.csv")).toStdString();
        const std::string third = dir.filePath(QStringLiteral("third.csv")).toStdString();
        for (const std::string& path : {first, third})
            std::ofstream(path, std::ios::binary)
                << "M,319.7,2000,3,2.304,3,0.500,2,2000,0,0,0.000,9999,100\r\n";
        {
            // The block ends the settings object before a window is created on the same file.
            TIniFile settings(settingsPath);
            settings.WriteString("FileLib0", "file0", first);
            settings.WriteString("FileLib3", "file0", third);
        }
        auto form = std::make_unique<TForm1>(settingsPath);
        form->show();
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<TForm8*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(dialog->Controls().LibNoUpDown, Qt::Key_Up);
            QTest::mouseClick(dialog->Controls().OKBtn, Qt::LeftButton);
        });
        form->K1Click();
        // The choice, three steps up from 0, shows only in the next number; the running number,
        // the file list and the tree caption stay with library 0.
        QCOMPARE(form->NextLibraryNumber(), std::string("3"));
        QCOMPARE(form->LibraryNumber(), std::string("0"));
        QCOMPARE(form->PFile()->Path(0), first);
        QCOMPARE(form->Controls().TV->topLevelItem(0)->text(0),
                 QString::fromUtf8("ﾃﾞｰﾀﾗｲﾌﾞﾗﾘ [0]"));
        // The first window is closed and destroyed before the second one reads the settings, as
        // between two runs of the program.
        QVERIFY(form->close());
        form.reset();

        TForm1 next(settingsPath);
        next.show();
        QCOMPARE(next.LibraryNumber(), std::string("3"));
        // Exactly one file: the list of library 0 must not be mixed in.
        QCOMPARE(next.PFile()->FileCount(), 1);
        QCOMPARE(next.PFile()->Path(0), third);
        QCOMPARE(next.Controls().TV->topLevelItem(0)->text(0), QString::fromUtf8("ﾃﾞｰﾀﾗｲﾌﾞﾗﾘ [3]"));
        // The library of the first run is kept under its own number.
        QCOMPARE(TIniFile(settingsPath, true).ReadString("FileLib0", "file0", ""), first);
    }

    void F1OpensTheDialogsHelp()
    {
        // Stands in for the UI services during this test and records the help topics asked for.
        ScopedScriptedUi ui;
        TForm8 dialog(Form.get());
        dialog.show();
        QTest::keyClick(dialog.Controls().FontSizeUpDown, Qt::Key_F1);
        // Comparing the whole list also fails if the key asks for help twice.
        QCOMPARE(ui.Services.HelpTopics, std::vector<int>{HelpTopic::Options});
    }

private:
    // Declared before Form, so the window is destroyed before its folder is removed.
    QTemporaryDir Dir;
    std::unique_ptr<TForm1> Form;
};

QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
