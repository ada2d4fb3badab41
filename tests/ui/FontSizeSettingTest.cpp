// The settings' font size reaches the windows that are not handed it: a chart window shown on
// its own takes it for its texts and its chart's title, legend and axes.
#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QPointer>
#include <QTest>

#include "ui/platform/TApplication.h"
#include "ui/sheets/TSheetCharts.h"

class FontSizeSettingTest : public QObject
{
    Q_OBJECT
private slots:
    void ChartWindowsFollowTheSetting()
    {
        SetFontSizeSetting(16);
        SheetCeilingTable table;
        table.Spins = 3;
        table.Yen = {-100, 0, 100};
        QPointer<TSheetChartWindow> window =
            new TSheetChartWindow(NewCeilingChart(table), QStringLiteral("ceiling"));
        ShowChartWindow(window);
        SetFontSizeSetting(0);
        QCOMPARE(window->font().pointSize(), 16);
        QChart* chart = window->View->chart();
        QCOMPARE(chart->titleFont().pointSize(), 16);
        QCOMPARE(chart->legend()->font().pointSize(), 16);
        QVERIFY(!chart->axes().isEmpty());
        for (QAbstractAxis* axis : chart->axes())
            QCOMPARE(axis->labelsFont().pointSize(), 16);
        window->close();
        QTRY_VERIFY(window.isNull());
    }
};

QTEST_MAIN(FontSizeSettingTest)
#include "FontSizeSettingTest.moc"
