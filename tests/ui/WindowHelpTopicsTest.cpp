// F1 in the windows the sheet machines and the ranking open: each names the help topic that
// tells of it, not the main window's one it would take from its parent.
#include "SheetWindowSupport.h"
#include "ui/graphs/TRankWindow.h"
#include "ui/sheets/TSheetCharts.h"
#include "ui/sheets/TSheetEditor.h"
#include "ui/platform/HelpContext.h"

class WindowHelpTopicsTest : public QObject
{
    Q_OBJECT

    template <typename T> static int TopicOfNext(const std::function<void()>& open)
    {
        int topic = -1;
        WhenShown<T>([&topic](T& window) {
            topic = HelpTopicOf(&window);
            window.reject();
        });
        open();
        return topic;
    }

private slots:
    void WindowsNameTheirOwnTopic()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        TForm1& form = folder.StartOnSheets();
        form.Controls().Sheets->List->setCurrentItem(
            form.Controls().Sheets->List->topLevelItem(2)); // has a ceiling

        QCOMPARE(TopicOfNext<TSheetEditor>([&] { form.Controls().Sheets->EditMachine(); }),
                 HelpTopic::Sheets);
        // The charts are windows of their own: each is there once its command returns.
        form.Controls().Sheets->Graph(3);
        TSheetChartWindow* chart = ShownWindow<TSheetChartWindow>();
        QVERIFY(chart);
        QCOMPARE(HelpTopicOf(chart), HelpTopic::Sheets);
        CloseShown(chart);
        QCOMPARE(TopicOfNext<TRankWindow>([&] { OpenRankWindow(form); }), HelpTopic::Calculators);
    }
};

QTEST_MAIN(WindowHelpTopicsTest)
#include "WindowHelpTopicsTest.moc"
