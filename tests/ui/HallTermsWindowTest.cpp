// A hall at 28 balls with saved-ball replay at a 10 % fee: the status bar, the sheet's F7 and
// F8 and its status panel say the exchange as players say it and the replay with its fee, and
// the border the theory takes with replay is called the replay border. The status bar, the
// ranking's heading and the sheet charts say the same terms line, the held share with them,
// and every sheet figure says it is priced at replay (the classic ones say cash).
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include "SheetWindowSupport.h"
#include "app/HallTerms.h"
#include "platform/Cp932.h"
#include "platform/TIniFile.h"
#include "ui/graphs/TRankWindow.h"
#include "ui/main/StatusPanels.h"
#include "ui/sheets/TSheetCharts.h"
#include "ui/platform/UiText.h"

namespace
{

// The status bar's terms panel says the hall's terms and, through its tool tip, its whole
// text however narrow the window; the figures panel names the cash and the replay border.
void CheckStatusBar(TForm1& form)
{
    const QString status = form.Controls().HintStatus->PanelText(1);
    QVERIFY2(status.contains(U("交換 3.57円 (28玉)・4円貸し・貯玉再プレイ 手数料10%")),
             qPrintable(status));
    QVERIFY(status.contains(U(
        "（従来機は 2.50円 (40玉)）・持ち玉比率 0 (貯玉再プレイ 手数料10%。従来機は現金のみ)、")));
    TStatusPanels& bar = *form.Controls().HintStatus;
    const QPoint end(bar.width() - 3, bar.height() / 2);
    QHelpEvent help(QEvent::ToolTip, end, bar.mapToGlobal(end));
    QApplication::sendEvent(&bar, &help);
    QCOMPARE(QToolTip::text(), status);
    const QString panel = form.Controls().HintStatus->PanelText(0);
    // The wage is priced at replay, and says so.
    QVERIFY2(panel.contains(U("円 (貯玉再プレイ 手数料10%)  ﾎﾞｰﾀﾞｰ ")) &&
                 panel.contains(U("(貯玉再プレイ)")) && panel.contains(U("等価 ")) &&
                 !panel.contains(U("現金")),
             qPrintable(panel));
}

// The sheet's F7 says the terms and the replay border; F8 marks the hall's line.
void CheckWageAndBorderMessages(TForm1& form, ScriptedUiServices& script)
{
    script.InputAnswers = {QStringLiteral("25")};
    form.JikyuMenuClick(0);
    const QString wage = script.Messages.back().Text;
    QVERIFY2(wage.contains(U("交換 3.57円 (28玉)・4円貸し・貯玉再プレイ 手数料10%")),
             qPrintable(wage));
    QVERIFY(wage.contains(U("持ち玉比率 0 (貯玉再プレイ 手数料10%)")));
    QVERIFY(!wage.contains(U("現金のみ")));
    QVERIFY(wage.contains(U("ﾎﾞｰﾀﾞｰ(貯玉再プレイ): ")));
    QVERIFY(!wage.contains(U("ﾎﾞｰﾀﾞｰ(現金)")));

    form.OneTimeMenuClick();
    const QString borders = script.Messages.back().Text;
    QVERIFY2(borders.contains(U("3.57円 (28玉) ← このホール:  現金 ")), qPrintable(borders));
    QCOMPARE(borders.count(U(" / 貯玉再プレイ (手数料10%) ")), 5);
    QCOMPARE(borders.count(U("等価:")), 1);
}

// The ranking's heading gives each kind of machine its own terms: the classic ones know no
// replay.
void CheckRankingHeading(TForm1& form)
{
    WhenShown<TRankWindow>([](TRankWindow& rank) {
        const QString heading = rank.Controls().Heading->text();
        QVERIFY2(heading.contains(U("従来機: 交換 2.50円 (40玉)・4円貸し・貯玉再プレイなし・"
                                    "持ち玉比率 0 (現金のみ)")),
                 qPrintable(heading));
        QVERIFY(heading.contains(U("スペック表: 交換 3.57円 (28玉)・4円貸し・貯玉再プレイ "
                                   "手数料10%・持ち玉比率 0 (貯玉再プレイ 手数料10%)")));
        rank.reject();
    });
    OpenRankWindow(form);
}

} // namespace

class HallTermsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void FiguresSayTheirHall()
    {
        TSheetFolder folder;
        folder.ListSampleSheets();
        {
            TIniFile ini(folder.SettingsPath());
            SaveHallRules(ini, Sj("標準"), {250, 100.0 / 28, true, 0, 10});
        }
        TForm1& form = folder.StartOnSheets();
        form.Controls().Sheets->List->setCurrentItem(form.Controls().Sheets->List->topLevelItem(0));
        if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS")) {
            form.resize(1100, 500);
            form.grab().save(QDir::temp().filePath(QStringLiteral("figures-main.png")));
        }
        CheckStatusBar(form);
        CheckWageAndBorderMessages(form, folder.Script());
        CheckRankingHeading(form);

        // The ceiling picture of a machine that has one, at the chosen share, bought by replay.
        form.Controls().Sheets->List->setCurrentItem(form.Controls().Sheets->List->topLevelItem(2));
        form.Graph3MenuClick();
        auto* chart = ShownWindow<TSheetChartWindow>();
        QVERIFY(chart != nullptr);
        const QString title = chart->View->chart()->title();
        QVERIFY2(
            title.contains(U("交換 3.57円 (28玉)・4円貸し・貯玉再プレイ 手数料10%・持ち玉比率 0 "
                             "(貯玉再プレイ 手数料10%)")),
            qPrintable(title));
        CloseShown(chart);
    }
};

QTEST_MAIN(HallTermsWindowTest)
#include "HallTermsWindowTest.moc"
