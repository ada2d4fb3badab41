// The hour strip on a screen of twice the pixel density (QT_SCALE_FACTOR=2): the picture is drawn
// at the device's pixels, so its one-pixel lines stay one pixel of the window wide and sharp and
// its texts have the screen's detail, while the mouse still works in the window's pixels.
#include <QtTest>

#include "ConditionEditorFixture.h"

namespace
{

QRgb Device(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xffffff;
}

} // namespace

class HourStripHiDpiTest : public QObject
{
    Q_OBJECT
private slots:
    void PictureAtDevicePixels();
};

void HourStripHiDpiTest::PictureAtDevicePixels()
{
    TEditorFixture f;
    TForm3* e = f.Open();
    THourStripView* strip = e->Controls().PlayImage;
    QCOMPARE(strip->devicePixelRatioF(), 2.0);
    const QImage& image = strip->Image();
    QCOMPARE(image.devicePixelRatio(), 2.0);
    QCOMPARE(image.size(), 2 * strip->size());
    QCOMPARE(strip->size(), QSize(PlayImageWidth, PlayImageHeight));

    // A press on cell 3 (window pixels) makes it service time: red at its device pixels.
    f.Press(Qt::LeftButton, 126, 30);
    f.Release(Qt::LeftButton, 126, 30);
    QCOMPARE(Device(image, 2 * 140, 2 * 36), QRgb(0xff0000));
    // The separator after cell 2 is two device columns, green and red right beside it.
    QCOMPARE(Device(image, 2 * 115 - 1, 2 * 30), QRgb(0x008000));
    QCOMPARE(Device(image, 2 * 115, 2 * 30), QRgb(0x000000));
    QCOMPARE(Device(image, 2 * 115 + 1, 2 * 30), QRgb(0x000000));
    QCOMPARE(Device(image, 2 * 115 + 2, 2 * 30), QRgb(0xff0000));

    // The hour labels are drawn, not blown up: some of their 2 × 2 blocks are not one colour.
    int detailed = 0;
    for (int y = 2 * 5; y < 2 * 18; y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb c = image.pixel(x, y);
            detailed += c != image.pixel(x + 1, y) || c != image.pixel(x, y + 1) ||
                        c != image.pixel(x + 1, y + 1);
        }
    QVERIFY(detailed > 0);

    // The window shows the picture one to one.
    QCOMPARE(strip->grab().toImage().convertToFormat(QImage::Format_RGB32), image);
}

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HourStripHiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HourStripHiDpiTest.moc"
