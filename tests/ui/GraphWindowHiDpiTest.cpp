// The graph window on a screen of twice the pixel density (QT_SCALE_FACTOR=2): its pictures
// are drawn at the device's pixels, so lines stay one pixel of the window wide and sharp
// instead of a picture drawn at one and blown up.
#include <QtTest>

#include "GraphWindowSupport.h"
#include "simulation/GraphGeometry.h"

using namespace Pixels;

class GraphWindowHiDpiTest : public QObject
{
    Q_OBJECT
private slots:
    void PictureAtDevicePixels();
};

void GraphWindowHiDpiTest::PictureAtDevicePixels()
{
    TGraphWindowFixture f(1);
    TForm2& w = f.W();
    QCOMPARE(w.devicePixelRatioF(), 2.0);
    const QImage& image = w.Controls().GraphImage->Picture;
    QCOMPARE(image.devicePixelRatio(), 2.0);
    QCOMPARE(image.width(), 2 * w.Controls().GraphImage->width());
    QCOMPARE(w.Controls().timeImage->Picture.width(), 2 * w.Controls().timeImage->width());

    // The gray grid line of 3000 yen, one pixel of the window centred on its row, covers the
    // two device rows about it, with white right above and below: drawn, not scaled.
    const GraphGeometry& g = w.Geometry();
    const int x = 2 * (PassGridX(g, 1) + g.GridStepX / 2);
    const int y = 2 * WageGridY(g, 1);
    QCOMPARE(At(image, x, y - 1), Gray);
    QCOMPARE(At(image, x, y), Gray);
    QCOMPARE(At(image, x, y - 2), QColor(Qt::white));
    QCOMPARE(At(image, x, y + 1), QColor(Qt::white));

    // The progress disc too: its rim is round at the device's pixels.
    double angle = 0;
    int ticks = 0;
    Rgb a = Colors::ButtonFace, b = Colors::Blue;
    w.ProgressDrawn(AdvanceProgress(angle, ticks, a, b));
    const QImage& strip = w.Controls().timeImage->Picture;
    QCOMPARE(At(strip, 20, 32), QColor(Qt::blue));
    QCOMPARE(At(strip, 3, 20), QColor(Qt::blue)); // half a window pixel from the rim
}

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    GraphWindowHiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GraphWindowHiDpiTest.moc"
