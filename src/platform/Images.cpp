#include "platform/Images.h"

#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>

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

// Parsing and drawing an SVG (with the text some of them hold) costs the start more than the rest
// of the first frame's pictures, and a dozen of them make that frame. So the pixels of every
// drawing are kept under the caches folder, named by everything that decides them (the picture's
// bytes, the size asked for, the screen's ratio, the Qt that drew them), and read back exactly as
// they were drawn at the next start. A file that is missing or does not read back whole is drawn
// again; one that cannot be written costs only the next start its time.
// Each keeps the pixel format Qt gave the pixmap when it was made (opaque pixels without alpha), so
// that reading it back needs no look through every pixel for one that is not opaque.
constexpr quint32 kRenderingMagic = 0x594c5232; // "YLR2"

bool keptFormat(qint32 format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// `kind` tells apart the pixels of one drawing made in other ways (empty: drawn at that size).
QString renderingPath(const QByteArray& svg, const QSize& size, qreal ratio, QByteArrayView kind = {}) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(svg);
    hash.addData(
        QStringLiteral("|%1x%2@%3|" QT_VERSION_STR).arg(size.width()).arg(size.height()).arg(ratio).toUtf8());
    hash.addData(kind);
    return Paths::caches() + QStringLiteral("/renderings/") + QString::fromLatin1(hash.result().toHex());
}

QImage readRendering(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&file);
    quint32 magic = 0;
    qint32 width = 0, height = 0, format = 0;
    double ratio = 0;
    in >> magic >> width >> height >> ratio >> format;
    if (in.status() != QDataStream::Ok || magic != kRenderingMagic || width <= 0 || height <= 0 ||
        ratio <= 0 || !keptFormat(format))
        return {};
    QImage image(width, height, QImage::Format(format));
    if (image.isNull() || file.bytesAvailable() != image.sizeInBytes() ||
        in.readRawData(reinterpret_cast<char*>(image.bits()), int(image.sizeInBytes())) !=
            image.sizeInBytes())
        return {};
    image.setDevicePixelRatio(ratio);
    return image;
}

bool writeRendering(const QString& path, const QPixmap& pixmap) {
    QImage image = pixmap.toImage();
    if (!keptFormat(image.format()))
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Paths::caches(); // makes the owner-only folder the renderings sit in
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << kRenderingMagic << qint32(image.width()) << qint32(image.height())
        << double(pixmap.devicePixelRatio()) << qint32(image.format());
    return writeWholeFile(
        path, {header, QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())},
        Paths::kOwnerOnlyFile);
}

// A kept rendering is already in the format Qt chose for its pixels.
QPixmap keptPixmap(QImage image) {
    return QPixmap::fromImage(std::move(image), Qt::NoOpaqueDetection);
}

QPixmap renderSvg(const QString& path, const QSize& size, qreal ratio) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = source.readAll();
    const QString rendering = renderingPath(svg, size, ratio);
    if (QImage kept = readRendering(rendering); !kept.isNull())
        return keptPixmap(std::move(kept));
    // Qt's SVG image plugin draws it, so the SVG library is loaded only when a picture has to be
    // drawn, not at every start.
    QBuffer bytes(&svg);
    bytes.open(QIODevice::ReadOnly);
    QImageReader reader(&bytes, "svg");
    const QSize logical = size.isValid() ? size : reader.size();
    if (logical.isEmpty())
        return {};
    reader.setScaledSize(logical * ratio);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(ratio);
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    writeRendering(rendering, pixmap);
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

// A picture as `load` makes it, made once while Qt's pixmap cache keeps it.
QPixmap namedPixmapCached(QLatin1String kind, const QString& name, const QSize& size, qreal ratio,
                          QPixmap (*load)(const QString&, const QSize&, qreal)) {
    // Made for every picture of every screen: plain appends, not the formatting of arg().
    QString key = kind;
    key += QLatin1Char(':');
    key += name;
    key += QLatin1Char(':');
    key += QString::number(size.width());
    key += QLatin1Char('x');
    key += QString::number(size.height());
    key += QLatin1Char('@');
    key += QString::number(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = load(name, size, ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Stretching the picture up to a tile's size costs more than reading the result back: a drawing's
// stretchings are kept with the drawings, named also by the size stretched to.
QPixmap loadStretched(const QString& name, const QSize& size, qreal ratio) {
    QString keptPath;
    if (const QString svg = resourcePath(name, QStringLiteral("svg"));
        !name.isEmpty() && QFile::exists(svg)) {
        QFile source(svg);
        if (source.open(QIODevice::ReadOnly))
            keptPath = renderingPath(source.readAll(), size, ratio, "stretched from its own size");
        if (QImage image = keptPath.isEmpty() ? QImage() : readRendering(keptPath); !image.isNull())
            return keptPixmap(std::move(image));
    }
    QPixmap pixmap = QPixmap::fromImage(
        imageNamed(name).toImage().scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    if (!keptPath.isEmpty())
        writeRendering(keptPath, pixmap);
    return pixmap;
}

} // namespace

QPixmap stretchedImageNamed(const QString& name, const QSize& size, qreal ratio) {
    return namedPixmapCached(QLatin1String("yl-stretched"), name, size, ratio, loadStretched);
}

QPixmap imageNamed(const QString& name, const QSize& size) {
    return namedPixmapCached(QLatin1String("yl-image"), name, size, screenRatio(), loadImage);
}

QIcon iconNamed(const QString& name, const QSize& size) {
    return QIcon(imageNamed(name, size));
}

QPixmap keptPicture(const QString& name) {
    QImage image = readRendering(renderingPath(name.toUtf8(), {}, 0, "kept as shown"));
    return image.isNull() ? QPixmap() : keptPixmap(std::move(image));
}

bool keepPicture(const QString& name, const QPixmap& pixmap) {
    return !pixmap.isNull() && writeRendering(renderingPath(name.toUtf8(), {}, 0, "kept as shown"), pixmap);
}
