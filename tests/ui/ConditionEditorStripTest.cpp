// The hour strip in the condition-set editor, driven with the mouse at image pixels
// (cells 29 pixels wide: cell i spans x (i + 1) * 29 .. (i + 2) * 29 - 2).
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ConditionEditorFixture.h"
#include "conditions/ConditionStore.h"

namespace
{

// Gives the strip's working slot kinds as one digit per slot, slot 0 first: 0 is closed, 1 normal
// time, 2 service time. Slot i starts at hour 8 + i, so 0011111111111100 means open from 10:00
// (slot 2) to 22:00 (the end of slot 13).
QString Kinds(const TForm3* editor)
{
    return QString::fromStdString(EncodePattern(editor->Controls().Strip.WorkSlotKind));
}

// One set open all day, with the play time 12:00-18:00 (slots 4..9).
const char* const AllDayIni = "[size]\r\nCondName=標準\r\n[cond]\r\n"
                              "標準=2.500,25.0,1111111111111111,2222222222222222,"
                              "0000000000000000,4,9,0,1,3,1,0,0\r\n";

} // namespace

// Each test opens the editor through its own TEditorFixture, so no change carries over to the
// next. The mouse tests press at y 30 for the cells and the opening hours and at y 60 for the play
// bar, then read the strip's working values, labels or painted pixels. Their x values depend on
// the cell width, so a change of that width moves them too.
class ConditionEditorStripTest : public QObject
{
    Q_OBJECT
private slots:
    void PressesSwitchCellsOrGrabTheOpeningHour();
    void EdgesStopAtThePlayTime();
    void PlayWindowMovesRightUntilClosing();
    void RightPressesCycleServiceRules();
    void FullyUnlimitedLeavesNoServiceTime();
    void ClosedSlotInsideOpeningHoursIsStoredOpen();
    void CellsAndBarArePaintedInTheirColours();
    void CursorsFollowTheHandles();
};

void ConditionEditorStripTest::PressesSwitchCellsOrGrabTheOpeningHour()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    // The opening edge is at x 87: 100 is 13 pixels from it, 95 within 10.
    f.Press(Qt::LeftButton, 100, 30);
    f.Release(Qt::LeftButton, 100, 30);
    // 100 / 29 is 3, less one is cell 2. Its kind goes from 1 to 2.
    QCOMPARE(e->Controls().Strip.CurrentCell, 2);
    QCOMPARE(Kinds(e), QStringLiteral("0021111111111100"));

    f.Press(Qt::LeftButton, 95, 30);
    QCOMPARE(Kinds(e), QStringLiteral("0021111111111100"));
    // 95 is also inside cell 2 (87..114), but it is 8 pixels from the edge, so the press grabs the
    // opening hour and leaves the cell's kind alone.
    QCOMPARE(e->Controls().Strip.DragMode, 3);
    f.MoveTo(30, 30);
    // x 30 is in cell 0, so slots 0 and 1 open as normal time while slot 2 keeps its service time.
    // Dragging back closes them again, with the label following before the button is released.
    QCOMPARE(Kinds(e), QStringLiteral("1121111111111100"));
    QCOMPARE(e->Controls().EGLabel->text(), QString::fromUtf8("営業時間 8:00～22:00"));
    f.MoveTo(95, 30);
    QCOMPARE(Kinds(e), QStringLiteral("0021111111111100"));
    QCOMPARE(e->Controls().EGLabel->text(), QString::fromUtf8("営業時間 10:00～22:00"));
    f.Release(Qt::LeftButton, 95, 30);

    // Left of cell 0 and right of cell 15 there is no cell to switch.
    for (int x : {10, 17 * 29 + 5}) {
        // 17 * 29 + 5 is 498, and 498 / 29 - 1 gives 16, one past the last cell.
        f.Press(Qt::LeftButton, x, 30);
        f.Release(Qt::LeftButton, x, 30);
    }
    QCOMPARE(Kinds(e), QStringLiteral("0021111111111100"));
}

void ConditionEditorStripTest::EdgesStopAtThePlayTime()
{
    TEditorFixture f(AllDayIni);
    TForm3* e = f.Open();
    // With slots 0..15 open the edges are at 29 and 17 * 29 = 493. Both drags aim past the play
    // time, so the opening hours shrink to slots 4..9 and no further.
    f.Drag(29, 30, 400, 30); // opening hour to the right
    f.Drag(493, 30, 50, 30); // closing hour to the left
    QCOMPARE(Kinds(e), QStringLiteral("0000111111000000"));
    QCOMPARE(e->Controls().EGLabel->text(), QString::fromUtf8("営業時間 12:00～18:00"));

    // The handles are at 5 * 29 = 145 and 11 * 29 = 319. This half needs the drags above: the
    // opening hours now equal the play time, so neither handle can move outwards.
    f.Drag(145, 60, 10, 60);  // play start to the left
    f.Drag(319, 60, 530, 60); // play end to the right
    QCOMPARE(e->Controls().Strip.WorkPlayStart, 4);
    QCOMPARE(e->Controls().Strip.WorkPlayEnd, 9);
    QCOMPARE(e->Controls().PLLabel->text(), QString::fromUtf8("ﾌﾟﾚｰ時間 12:00～18:00"));
}

void ConditionEditorStripTest::PlayWindowMovesRightUntilClosing()
{
    TEditorFixture f;
    TForm3* e = f.Open(); // open 10:00-22:00, play 10:00-18:00 (bar x 87..318)
    f.Press(Qt::LeftButton, 200, 60);
    f.MoveTo(202, 60); // within the drag threshold: nothing moves yet
    QCOMPARE(e->Controls().Strip.WorkPlayStart, 2);
    f.MoveTo(350, 60);
    // 300 pixels are about ten cells, but the last open slot is 13, so the window stops at 6..13.
    // It keeps its eight slots instead of being cut at closing time.
    f.MoveTo(500, 60);
    f.Release(Qt::LeftButton, 500, 60);
    QCOMPARE(e->Controls().Strip.WorkPlayStart, 6);
    QCOMPARE(e->Controls().Strip.WorkPlayEnd, 13);
    QCOMPARE(e->Controls().PLLabel->text(), QString::fromUtf8("ﾌﾟﾚｰ時間 14:00～22:00"));
    QCOMPARE(QString::fromStdString(e->Controls().Strip.PlayLengthText()), QStringLiteral("8h"));
    // x 208 is in cell 6, the new first slot, and x 100 in cell 2, which the bar has left.
    QCOMPARE(f.Pixel(7 * 29 + 5, 60), QRgb(0x0000ff));
    QVERIFY(f.Pixel(100, 60) != QRgb(0x0000ff));
}

void ConditionEditorStripTest::RightPressesCycleServiceRules()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    f.Press(Qt::LeftButton, 126, 30); // cell 3 becomes service time, LN
    f.Release(Qt::LeftButton, 126, 30);
    QStringList labels;
    for (int i = 0; i < 3; ++i) {
        // Three presses go once round the rules and come back to LN.
        f.Press(Qt::RightButton, 126, 30);
        f.Release(Qt::RightButton, 126, 30);
        labels << Qs(e->Controls().Strip.ServiceLabel(3));
    }
    QCOMPARE(labels,
             QStringList({QString::fromUtf8("持"), QString::fromUtf8("無"), QStringLiteral("LN")}));
    // A right press on a cell that is not service time changes neither its rule nor its kind.
    f.Press(Qt::RightButton, 160, 30); // cell 4, normal time
    QCOMPARE(e->Controls().Strip.WorkSRule[4], 0);
    QCOMPARE(Kinds(e), QStringLiteral("0012111111111100"));
}

void ConditionEditorStripTest::FullyUnlimitedLeavesNoServiceTime()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    f.Press(Qt::LeftButton, 126, 30);
    f.Release(Qt::LeftButton, 126, 30);
    // This choice turns cell 3 back to normal time and blocks both mouse buttons on the cells,
    // since service time has no meaning under it.
    TEditorFixture::Choose(e->Controls().NRuleCombo, 1); // 完全無制限
    QCOMPARE(Kinds(e), QStringLiteral("0011111111111100"));
    QVERIFY(!e->Controls().Button1->isEnabled());
    QVERIFY(!e->Controls().SRuleCombo->isEnabled());
    f.Press(Qt::LeftButton, 160, 30);
    f.Release(Qt::LeftButton, 160, 30);
    f.Press(Qt::RightButton, 160, 30);
    QCOMPARE(Kinds(e), QStringLiteral("0011111111111100"));

    // Going back enables the controls but does not bring back the service time of cell 3. Item 0
    // is written as 0 into all sixteen slots.
    TEditorFixture::Choose(e->Controls().NRuleCombo, 0);
    QVERIFY(e->Controls().Button1->isEnabled());
    QVERIFY(e->Controls().SRuleCombo->isEnabled());
    QCOMPARE(Kinds(e), QStringLiteral("0011111111111100"));
    QCOMPARE(QString::fromStdString(EncodePattern(e->Controls().Strip.WorkNRule)),
             QStringLiteral("0000000000000000"));
}

void ConditionEditorStripTest::ClosedSlotInsideOpeningHoursIsStoredOpen()
{
    // Slot 5 is 0 between open slots 2..13. Opening the editor fills it in the working copy, and
    // OK then writes the filled pattern to the file.
    TEditorFixture f("[size]\r\nCondName=標準\r\n[cond]\r\n"
                     "標準=2.500,25.0,0011101111111100,2222222222222222,"
                     "0000000000000000,2,9,0,1,3,1,0,0\r\n");
    TForm3* e = f.Open();
    QCOMPARE(Kinds(e), QStringLiteral("0011111111111100"));
    e->Controls().OKBtn->click();
    QCOMPARE(
        f.Stored("cond", "標準"),
        QStringLiteral("2.500,25.0,0011111111111100,2222222222222222,0000000000000000,2,9,0,1,3,1,"
                       "0,0"));
}

void ConditionEditorStripTest::CellsAndBarArePaintedInTheirColours()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    f.Press(Qt::LeftButton, 126, 30);
    f.Release(Qt::LeftButton, 126, 30);
    // rgb() sets the alpha byte, so it is masked off to compare with the plain 0xRRGGBB values
    // that Pixel gives.
    const QRgb buttonFace =
        e->Controls().PlayImage->palette().color(QPalette::Button).rgb() & 0xffffff;
    QCOMPARE(f.Pixel(43, 36), buttonFace);      // cell 0, closed
    QCOMPARE(f.Pixel(101, 36), QRgb(0x008000)); // cell 2, normal time
    QCOMPARE(f.Pixel(140, 36), QRgb(0xff0000)); // cell 3, service time
    // Cell 2 ends at 114 and cell 3 starts at 116, which leaves the single pixel 115 for the line.
    QCOMPARE(f.Pixel(115, 30), QRgb(0x000000)); // the separator after cell 2
    QCOMPARE(f.Pixel(200, 19), QRgb(0x000000)); // the frame
    QCOMPARE(f.Pixel(200, 60), QRgb(0x0000ff)); // the play bar
}

void ConditionEditorStripTest::CursorsFollowTheHandles()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    QWidget* strip = e->Controls().PlayImage;
    // NoButton makes this a hover, not a drag. x 200 is on the bar but far from its ends at 87 and
    // 319, so the cursor offers to move the whole window.
    f.MoveTo(200, 60, Qt::NoButton);
    QCOMPARE(strip->cursor().shape(), Qt::BitmapCursor); // the hand of the resources
    QCOMPARE(strip->cursor().hotSpot(), QPoint(0, 0));
    f.MoveTo(90, 60, Qt::NoButton);
    QCOMPARE(strip->cursor().shape(), Qt::SplitHCursor);
    f.MoveTo(430, 30, Qt::NoButton); // the closing edge at 435
    QCOMPARE(strip->cursor().shape(), Qt::SplitHCursor);
    // The same x at y 30 is over a cell far from either opening edge, where there is nothing to
    // drag.
    f.MoveTo(200, 30, Qt::NoButton);
    QCOMPARE(strip->cursor().shape(), Qt::ArrowCursor);
}

// The Q_OBJECT class is declared in this .cpp, so its .moc has to be included after it, or the
// meta-object code would be missing at link time.
QTEST_MAIN(ConditionEditorStripTest)
#include "ConditionEditorStripTest.moc"
