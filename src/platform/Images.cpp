#include "platform/Images.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {

constexpr QSize kMissingSize(40, 40);

qreal screenRatio() {
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QString resourcePath(const QString& name, const QString& suffix) {
    return QStringLiteral(":/assets/images/%1.%2").arg(name, suffix);
}

QPixmap canvas(const QSize& logicalSize, qreal ratio) {
    QPixmap pixmap(logicalSize * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap renderSvg(const QString& path, const QSize& size, qreal ratio) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QPixmap pixmap = canvas(size.isValid() ? size : renderer.defaultSize(), ratio);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()));
    return pixmap;
}

QPixmap loadBitmap(const QString& path, const QSize& size, qreal ratio) {
    QPixmap pixmap(path);
    if (pixmap.isNull() || !size.isValid())
        return pixmap;
    pixmap = pixmap.scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap missingImage(const QSize& size, qreal ratio) {
    QPixmap pixmap = canvas(size.isValid() ? size : kMissingSize, ratio);
    const QRectF box = QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(box, QColor(0xdd, 0xdd, 0xdd));
    painter.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    painter.drawRect(box);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    return pixmap;
}

QPixmap loadImage(const QString& name, const QSize& size, qreal ratio) {
    if (!name.isEmpty()) {
        if (const QString svg = resourcePath(name, QStringLiteral("svg")); QFile::exists(svg)) {
            if (QPixmap pixmap = renderSvg(svg, size, ratio); !pixmap.isNull())
                return pixmap;
        }
        for (const auto* suffix : {"png", "jpg"}) {
            const QString path = resourcePath(name, QLatin1String(suffix));
            if (!QFile::exists(path))
                continue;
            if (QPixmap pixmap = loadBitmap(path, size, ratio); !pixmap.isNull())
                return pixmap;
        }
    }
    return missingImage(size, ratio);
}

} // namespace

QPixmap imageNamed(const QString& name, const QSize& size) {
    const qreal ratio = screenRatio();
    const QString key =
        QStringLiteral("yl-image:%1:%2x%3@%4").arg(name).arg(size.width()).arg(size.height()).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = loadImage(name, size, ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon iconNamed(const QString& name, const QSize& size) {
    return QIcon(imageNamed(name, size));
}
