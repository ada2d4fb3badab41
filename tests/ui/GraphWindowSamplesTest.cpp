// The graph window end to end on the sample library: started by F5, F6, F7, the losing-streak
// item and the tree's graph nodes of a main window that read its settings and machine files,
// each graph saved and printed from the strip and closed with Cancel.
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "platform/TIniFile.h"
#include "ui/main/MainWindow.h"
#include "ui/graphs/GraphWindow.h"
#include "ui/platform/ScriptedUiServices.h"
#include "ui/platform/UiText.h"

namespace
{

void Click(QWidget* widget, int x, int y)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(x, y));
}

// Lists the four sample machine files in the settings file `ini`.
void ListSampleFiles(const QString& ini)
{
    TIniFile settings(ini.toStdString());
    int k = 0;
    for (const char* name : {"standard.txt", "highspec.txt", "lightspec.txt", "timeshort.csv"})
        settings.WriteString("FileLib0", "file" + std::to_string(k++),
                             std::string(TSR_SAMPLES_DIR) + "/" + name);
}

// Watches for the graph window: `opened` once it shows; once its graph is complete (modes
// other than 0), its picture's size, then Save, Print and Cancel from its strip.
void ClickStripWhenDone(QTimer& poll, TForm1& form, int mode, bool& opened, QSize& pictureSize)
{
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&poll, &form, mode, &opened, &pictureSize] {
        auto* w = form.findChild<TForm2*>();
        if (w == nullptr || !w->isVisible())
            return;
        opened = true;
        if (mode == 0 || !w->GraphDone())
            return;
        poll.stop();
        pictureSize = w->Controls().GraphImage->Picture.size();
        Click(w->Controls().timeImage, 70, 10);
        Click(w->Controls().timeImage, 100, 10);
        Click(w->Controls().timeImage, 140, 10);
    });
    poll.start();
}

// Starts a graph the way the row names: a key, the losing-streak item or a graph node.
void Launch(TForm1& form, const QString& launch)
{
    if (launch == QStringLiteral("F5"))
        QTest::keyClick(&form, Qt::Key_F5);
    else if (launch == QStringLiteral("F6"))
        QTest::keyClick(&form, Qt::Key_F6);
    else if (launch == QStringLiteral("F7"))
        QTest::keyClick(&form, Qt::Key_F7);
    else if (launch == QStringLiteral("item"))
        form.Controls().Graph3Menu->trigger();
    else {
        QTreeWidgetItem* node =
            form.Controls().TV->topLevelItem(2)->child(launch == QStringLiteral("tree 0") ? 0 : 1);
        QTest::mouseClick(form.Controls().TV->viewport(), Qt::LeftButton, {},
                          form.Controls().TV->visualItemRect(node).center());
    }
}

} // namespace

class GraphWindowSamplesTest : public QObject
{
    Q_OBJECT
private slots:
    void GraphFromMenuAndTree_data();
    void GraphFromMenuAndTree();
};

void GraphWindowSamplesTest::GraphFromMenuAndTree_data()
{
    QTest::addColumn<QString>("launch");
    QTest::addColumn<int>("mode");
    QTest::newRow("F5") << "F5" << 1;
    QTest::newRow("F6") << "F6" << 2;
    QTest::newRow("F7") << "F7" << 0;
    QTest::newRow("losing-streak item") << "item" << 3;
    QTest::newRow("tree: spins and wage") << "tree 0" << 1;
    QTest::newRow("tree: play time and wage") << "tree 1" << 2;
}

void GraphWindowSamplesTest::GraphFromMenuAndTree()
{
    QFETCH(QString, launch);
    QFETCH(int, mode);
    ScopedScriptedUi ui;
    ui.Services.PrinterInstalled = true;
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("Tsryn.ini"));
    QVERIFY(QFile::copy(QString::fromUtf8(TSR_SAMPLES_DIR "/Tsryn.ini"), ini));
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    ListSampleFiles(ini);
    TForm1 form(ini.toStdString());
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.PFile()->FileCount(), 4);
    QVERIFY(form.Controls().LV->topLevelItemCount() > 0);
    form.SetSimulationDays(500);
    const std::string machine = form.PFile()->CurrentMachine().Name;
    QVERIFY(!machine.empty());

    // Once the graph is complete: Save, Print (answered OK), then Cancel.
    const QString saved = dir.filePath(QStringLiteral("graph.bmp"));
    ui.Services.SaveAnswers.push_back(saved);
    ui.Services.MessageAnswers.push_back(MsgResult::Ok);
    bool opened = false;
    QSize pictureSize;
    QTimer poll;
    ClickStripWhenDone(poll, form, mode, opened, pictureSize);
    // Ends a window that never completes, so that the test fails rather than hangs.
    QTimer::singleShot(120000, &form, [&form] {
        if (auto* w = form.findChild<TForm2*>())
            w->done(0);
    });

    Launch(form, launch);

    QCOMPARE(static_cast<int>(form.GraphMode()), mode);
    // The graphs are windows of their own: the launch returns at once, and the window goes
    // after its Cancel.
    QTRY_VERIFY_WITH_TIMEOUT(form.findChild<TForm2*>() == nullptr, 120000);
    // A short single pass may close its window before the poll sees it; its table shows it ran.
    if (mode == 0) {
        QCOMPARE(form.Controls().LV->topLevelItemCount(), 12);
        QCOMPARE(form.Controls().LV->headerItem()->text(1), U("計算結果"));
        QVERIFY(ui.Services.Messages.empty());
        return;
    }
    QVERIFY(opened);
    QCOMPARE(QImage(saved, "BMP").size(), pictureSize);
    QCOMPARE(ui.Services.PagesPrinted, 1);
    QCOMPARE(ui.Services.Messages.size(), size_t(1));
    QCOMPARE(ui.Services.Messages[0].Text, U("ｸﾞﾗﾌを印刷します。"));
}

QTEST_MAIN(GraphWindowSamplesTest)
#include "GraphWindowSamplesTest.moc"
