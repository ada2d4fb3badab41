// The ranking's table: its heading says both halls and the held share, a header click sorts
// by that column's figures (machines without one last), the 等価 border stands beside the
// hall's, and a row jumps to its machine, classic or sheet, also after sorting.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "SheetWindowSupport.h"
#include "ui/graphs/TRankWindow.h"
#include "ui/platform/UiText.h"

namespace
{

// A machine with a border but no wage (no probability-change payout).
const char* const NoPayoutLine = "Dry,319.7,2000,3,2.304,3,0.500,2,0,0,0,0.000,9999,100";

// The figure of a cell, or none.
std::optional<double> Figure(const QTableWidget& table, int row, int column)
{
    bool ok = false;
    const double value = table.item(row, column)->text().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

int RowOf(const QTableWidget& table, const QString& name)
{
    for (int r = 0; r < table.rowCount(); ++r)
        if (table.item(r, 0)->text() == name)
            return r;
    return -1;
}

// The heading says both halls and the held share; the 等価 border stands beside the hall's.
void CheckHeadingAndBorders(const TRankWindow& w)
{
    const QTableWidget& t = *w.Controls().Table;
    QVERIFY2(w.Controls().Heading->text().contains(U("持ち玉比率 0 (現金のみ)")),
             qPrintable(w.Controls().Heading->text()));
    QVERIFY(w.Controls().Heading->text().contains(U("従来機: 交換 2.50円 (40玉)・4円貸し")));
    QCOMPARE(t.horizontalHeaderItem(TRankWindow::EqualBorderColumn)->text(), U("等価ﾎﾞｰﾀﾞｰ"));
    // At 2.5 yen a ball the cash border lies above the 等価 one: 4 / 2.5 of it.
    const int alpha = RowOf(t, QStringLiteral("Alpha"));
    QVERIFY(std::abs(*Figure(t, alpha, TRankWindow::BorderColumn) -
                     *Figure(t, alpha, TRankWindow::EqualBorderColumn) * 1.6) < 0.02);
}

// Sorted by 1/N, smallest first; by the border, as figures; by the wage, the machine without
// one below every wage.
void CheckHeaderClicksSort(QTableWidget& t)
{
    t.horizontalHeader()->setSortIndicator(TRankWindow::RatioColumn, Qt::AscendingOrder);
    QCOMPARE(t.item(0, 0)->text(), QStringLiteral("Beta"));
    t.horizontalHeader()->setSortIndicator(TRankWindow::BorderColumn, Qt::AscendingOrder);
    std::vector<double> borders;
    for (int r = 0; r < t.rowCount(); ++r)
        if (const auto border = Figure(t, r, TRankWindow::BorderColumn))
            borders.push_back(*border);
    QVERIFY(borders.size() >= 3);
    QVERIFY(std::is_sorted(borders.begin(), borders.end()));
    t.horizontalHeader()->setSortIndicator(TRankWindow::WageColumn, Qt::DescendingOrder);
    QCOMPARE(t.item(t.rowCount() - 1, 0)->text(), QStringLiteral("Dry"));
    t.horizontalHeader()->setSortIndicator(TRankWindow::WageColumn, Qt::AscendingOrder);
    QCOMPARE(t.item(0, 0)->text(), QStringLiteral("Dry"));
}

} // namespace

class RankSortJumpTest : public QObject
{
    Q_OBJECT

private slots:
    void SortsAndJumpsToTheMachine()
    {
        TSheetFolder folder;
        folder.WriteFile(QStringLiteral("one.txt"),
                         {NoPayoutLine, MachineLine("Alpha"), MachineLine("Beta", "99.9")});
        folder.ListFiles({QStringLiteral("one.txt")});
        folder.ListSampleSheets();
        TForm1& form = folder.Start();

        auto open = [&](const std::function<void(TRankWindow&)>& act) {
            WhenShown<TRankWindow>(act);
            OpenRankWindow(form);
        };
        open([&](TRankWindow& w) {
            QTableWidget& t = *w.Controls().Table;
            CheckHeadingAndBorders(w);
            if (QTest::currentTestFailed())
                return;
            CheckHeaderClicksSort(t);
            if (QTest::currentTestFailed())
                return;
            t.setCurrentCell(RowOf(t, QStringLiteral("Beta")), 0);
            if (qEnvironmentVariableIsSet("TSR_SCREENSHOTS"))
                w.grab().save(QDir::temp().filePath(QStringLiteral("figures-rank.png")));
            w.Controls().JumpButton->click();
        });
        QCOMPARE(form.PFile()->CurrentFile(), 0);
        QCOMPARE(TPFile::LineName(form.PFile()->Lines(0)[form.PFile()->CurrentRecord()]),
                 std::string("Beta"));
        QCOMPARE(form.PFile()->CurrentMachine().Name, std::string("Beta"));
        QVERIFY(!form.Controls().Sheets->Active());

        const std::vector<Sheet> samples = folder.SampleSheets();
        const QString sheetName = QString::fromStdString(samples[1].Name);
        open([&](TRankWindow& w) {
            const int row = RowOf(*w.Controls().Table, sheetName);
            w.Controls().Table->setCurrentCell(row, 0);
            emit w.Controls().Table->itemActivated(
                w.Controls().Table->item(row, 0)); // a double-click or Enter
        });
        QVERIFY(form.Controls().Sheets->Active());
        QVERIFY(form.Controls().Sheets->Selected() != nullptr);
        QCOMPARE(QString::fromStdString(form.Controls().Sheets->Selected()->Name), sheetName);
    }
};

QTEST_MAIN(RankSortJumpTest)
#include "RankSortJumpTest.moc"
