// The pictures the windows show are PNG files drawn from the SVG sources ahead of time
// (scripts/render-pictures), so that no SVG renderer is loaded at start. They must agree.
#include "support/testmain.h"
#include "widgets/pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

namespace {

const QString kSource = QStringLiteral(RPX410_SOURCE_DIR "/resources/icons");

} // namespace

// Qt Test runs each private slot as a test, and the slot ending in _data supplies the rows for the
// one whose name it extends.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void drawnAsTheSourcesSay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        const QStringList svgs = QDir(kSource).entryList({"*.svg"}, QDir::Files);
        // A wrong directory gives an empty list; this floor makes that a failure instead of a run
        // with nothing compared. Twelve sources at eight sizes give 96 rows.
        QVERIFY(svgs.size() >= 12);
        for (const QString& svg : svgs) {
            for (const int size : {16, 24, 32, 40, 48, 64, 80, 96})
                QTest::addRow("%s %d", qPrintable(svg), size)
                    << QFileInfo(svg).completeBaseName() << size;
        }
    }

    void drawnAsTheSourcesSay()
    {
        // A picture changed without drawing its PNG files again (scripts/render-pictures)
        // shows here.
        QFETCH(QString, name);
        QFETCH(int, size);
        QSvgRenderer svg(kSource + "/" + name + ".svg");
        QVERIFY(svg.isValid());
        QImage expected(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, so whatever the SVG leaves unpainted has to be
        // cleared first.
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        svg.render(&painter);
        painter.end();
        // For name "save" and size 32 this is png/save-32.png under the source directory.
        const QImage png(QStringLiteral("%1/png/%2-%3.png").arg(kSource, name).arg(size));
        QVERIFY2(!png.isNull(), "missing: run scripts/render-pictures");
        // Both images are compared premultiplied, so colour hidden under fully transparent pixels
        // cannot count as a difference.
        const QImage actual = png.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The loops below use one size for both images, so this must hold before any pixel is
        // read.
        QCOMPARE(actual.size(), expected.size());
        int worst = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = actual.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst =
                    std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        // The limit is on the largest difference in a single channel, not a sum: four channels
        // each off by 8 pass, one off by 9 fails.
        QVERIFY2(
            worst <= 8,
            qPrintable(QStringLiteral("differs by %1: run scripts/render-pictures").arg(worst)));
    }

    void everyButtonHasItsPicture()
    {
        for (const char* name : {"setup", "file", "save", "codes", "timers", "zones", "cw", "voice",
                                 "upload", "exit"}) {
            const QIcon icon = rpx::Picture(name);
            for (const int size : {32, 40, 48}) {
                // QIcon can scale a larger picture down, so a pixmap alone would not prove that
                // this exact size is there.
                QVERIFY(icon.availableSizes().contains(QSize(size, size)));
                QVERIFY(!icon.pixmap(size, size).toImage().isNull());
            }
            // Not blank: the picture has something opaque in it.
            const QImage image = icon.pixmap(32, 32).toImage();
            // One pixel with alpha of 129 or more is enough, and both loops stop there.
            bool drawn = false;
            for (int y = 0; y < 32 && !drawn; ++y)
                for (int x = 0; x < 32 && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 128;
            QVERIFY(drawn);
        }
        // An unknown name must give a null pixmap.
        QVERIFY(rpx::Picture("nosuchpicture").pixmap(32, 32).isNull());
        QVERIFY(!rpx::Picture("keypadpointer").pixmap(32, 32).isNull());
    }
};

RPX_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
