#include "pictures.h"

#include <array>
#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

// The pictures are compiled into a static library; make sure they are registered.
static void EnsureResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(rpx410);
        return true;
    }();
    (void)done;
}

namespace rpx {

namespace {

// The sizes each picture is drawn at (scripts/render-pictures): those the windows use and
// their doubles for high-density screens.
constexpr std::array<int, 8> kSizes = {16, 24, 32, 40, 48, 64, 80, 96};

// A picture read from its PNG files only when it is painted, at the size it is painted: a
// QIcon made with addFile() would read every size of every picture at once.
class PictureEngine : public QIconEngine {
public:
    explicit PictureEngine(QString name) : name_(std::move(name)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int wanted = std::max(size.width(), size.height());
        int drawn = kSizes.back();
        for (const int s : kSizes) {
            if (s >= wanted) {
                drawn = s;
                break;
            }
        }
        const QString file = QStringLiteral(":/icons/png/%1-%2.png").arg(name_).arg(drawn);
        QPixmap pm;
        if (!QPixmapCache::find(file, &pm)) {
            pm.load(file, "PNG"); // named: no image format plugin is asked
            QPixmapCache::insert(file, pm);
        }
        if (pm.isNull())
            return pm;
        if (pm.width() != wanted)
            pm = pm.scaled(wanted, wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal && QApplication::style()) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({size.width(), size.height(), kSizes.back()});
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int s : kSizes)
            sizes << QSize(s, s);
        return sizes;
    }

    QString key() const override { return QStringLiteral("rpx410-picture"); }
    QIconEngine* clone() const override { return new PictureEngine(name_); }

private:
    QString name_;
};

} // namespace

QIcon Picture(const char* name)
{
    // Drawn from resources/icons/NAME.svg ahead of time: no SVG renderer is loaded to show it.
    EnsureResources();
    return QIcon(new PictureEngine(QLatin1String(name)));
}

} // namespace rpx
