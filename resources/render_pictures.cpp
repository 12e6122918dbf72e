// Renders the program's pictures (resources/icons/*.svg) as the PNG files the program loads
// (resources/icons/png/NAME-SIZE.png), so that the first window needs no SVG renderer.
// Usage: render_pictures SVG_FOLDER PNG_FOLDER
// Run by scripts/render-pictures after a picture changes; tst_pictures checks that the PNG
// files are what the SVG files render to.
#include <cstdio>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

// The sizes the windows use (32, 40, 48) and their doubles for high-density screens.
static const int kSizes[] = {16, 24, 32, 40, 48, 64, 80, 96};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_pictures SVG_FOLDER PNG_FOLDER\n");
        return 2;
    }
    const QDir from(QString::fromLocal8Bit(argv[1]));
    const QDir to(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(to.path());
    int failures = 0;
    for (const QString& name : from.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
        QSvgRenderer svg(from.filePath(name));
        if (!svg.isValid()) {
            std::fprintf(stderr, "render_pictures: %s is not a valid SVG\n", qPrintable(name));
            ++failures;
            continue;
        }
        for (const int size : kSizes) {
            QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            svg.render(&painter);
            painter.end();
            const QString out = to.filePath(
                QStringLiteral("%1-%2.png").arg(QFileInfo(name).completeBaseName()).arg(size));
            if (!image.save(out, "PNG")) {
                std::fprintf(stderr, "render_pictures: cannot write %s\n", qPrintable(out));
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
