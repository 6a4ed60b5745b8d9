#include "platform/ImageLoader.h"

#include "platform/Dispatch.h"
#include "platform/FirstFrame.h"
#include "platform/HttpReplyFailure.h"
#include "platform/Images.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <sys/mman.h>
#include <typeinfo>

namespace {

// Which URL a label is waiting for; a completion for any other URL leaves the label alone.
constexpr char kLabelUrlProperty[] = "yl_imageUrl";
// The placeholder (by name) a label shows while it waits, and the picture it was given for it; a
// label that has been given anything else since is no longer this loader's to change.
constexpr char kLabelPlaceholderProperty[] = "yl_placeholder";
constexpr char kLabelPlaceholderKeyProperty[] = "yl_placeholderKey";
// The picture stretched to its size that a label was given, which must follow its size.
constexpr char kLabelRenditionKeyProperty[] = "yl_renditionKey";
// Set on a label of a class of its own that paints its whole picture stretched as a plain label does.
constexpr char kLabelStretchesProperty[] = "yl_stretchesPicture";
constexpr int kMemoryCostKb = 48 * 1024;
// The most a picture may take of the memory cache to be kept there: one that takes more would push
// out the pictures of whole screens for itself, which the labels shown it hold anyway.
constexpr int kMostKeptCostKb = kMemoryCostKb / 4;
constexpr int kTransferTimeoutMs = 15000;

int costKb(const QImage& image) {
    return int(image.sizeInBytes() / 1024) + 1;
}

bool isFetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool writeAtomically(const QString& path, std::initializer_list<QByteArrayView> parts) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeWholeFile(path, parts, Paths::kOwnerOnlyFile);
}

void showPlaceholder(QLabel* label, const QString& name, const QPixmap& pixmap) {
    label->setPixmap(pixmap);
    label->setProperty(kLabelPlaceholderProperty, name);
    label->setProperty(kLabelPlaceholderKeyProperty, label->pixmap().cacheKey());
}

void showPicture(QLabel* label, const QPixmap& pixmap) {
    label->setProperty(kLabelPlaceholderProperty, QVariant());
    label->setPixmap(pixmap);
    label->setProperty(kLabelRenditionKeyProperty, QVariant());
}

// Shows a label its picture stretched to its size, which then follows the label's size.
void showRendition(QLabel* label, QPixmap pixmap) {
    pixmap.setDevicePixelRatio(label->devicePixelRatio());
    showPicture(label, pixmap);
    label->setProperty(kLabelRenditionKeyProperty, label->pixmap().cacheKey());
}

// The size in pixels a label stretches its picture to at its paint, or none where the picture is
// not simply stretched: a label that is not a plain QLabel may paint it otherwise unless it says
// it stretches it too, and a layout sizes a label by its picture.
QSize shownSize(const QLabel* label) {
    if (!label->hasScaledContents() ||
        (typeid(*label) != typeid(QLabel) && !label->property(kLabelStretchesProperty).toBool()))
        return {};
    if (const QWidget* parent = label->parentWidget(); parent && parent->layout())
        return {};
    const int margin = label->margin();
    const QSize size = label->contentsRect().adjusted(margin, margin, -margin, -margin).size();
    if (size.isEmpty())
        return {};
    return size * label->devicePixelRatio();
}

QString renditionKey(const QString& key, const QSize& size) {
    return QStringLiteral("%1#%2x%3").arg(key).arg(size.width()).arg(size.height());
}

// The formats a pixmap keeps an opaque picture and one with transparency in on this screen, as
// QPixmap::fromImage chooses them; read on the main thread, where pixmaps may be made.
struct ScreenFormats {
    QImage::Format opaque = QImage::Format_RGB32;
    QImage::Format alpha = QImage::Format_ARGB32_Premultiplied;
};

ScreenFormats screenFormats() {
    static const ScreenFormats formats = [] {
        ScreenFormats f;
        QImage opaque(1, 1, QImage::Format_RGB32);
        opaque.fill(Qt::black);
        f.opaque = QPixmap::fromImage(opaque).toImage().format();
        QImage alpha(1, 1, QImage::Format_ARGB32);
        alpha.fill(Qt::transparent);
        f.alpha = QPixmap::fromImage(alpha).toImage().format();
        return f;
    }();
    return formats;
}

bool hasTransparentPixels(const QImage& image) {
    if (!image.hasAlphaChannel())
        return false;
    if (image.format() == QImage::Format_Indexed8) {
        for (const QRgb colour : image.colorTable()) {
            if (qAlpha(colour) != 255)
                return true;
        }
        return false;
    }
    const QImage argb =
        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
            ? image
            : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return true;
        }
    }
    return false;
}

// The decoded picture in the format its pixmap would hold it in, with no copy where that is only a
// new name for the same pixels (an opaque picture decoded with an alpha channel). The result may
// share `image`'s pixels: it is to be read, not written.
QImage asPixmapHoldsIt(const QImage& image, const ScreenFormats& formats) {
    if (hasTransparentPixels(image))
        return image.convertToFormat(formats.alpha);
    if (formats.opaque == QImage::Format_RGB32 &&
        (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied))
        return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                      QImage::Format_RGB32);
    return image.convertToFormat(formats.opaque);
}

// The picture stretched to `size` as a stretching label stretches its pixmap's picture.
QImage stretched(const QImage& pixmapImage, const QSize& size) {
    QImage scaled = pixmapImage.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Unscaled, it may still be the decoder's buffer.
    if (scaled.constBits() == pixmapImage.constBits())
        scaled = scaled.copy();
    return scaled;
}

// The pixmaps of one decoded picture for the labels that waited for it: each label is shown the
// form made for it straight from the decoding, whether or not the memory cache could keep it, and
// each form becomes one pixmap that every label shown it shares.
class LabelPixmaps {
public:
    LabelPixmaps(const QImage& full, const QList<QImage>& renditions)
        : m_full(full), m_renditions(renditions) {}

    // False when the label now wants a form that was not made.
    bool show(QLabel* label) {
        if (const QSize size = shownSize(label); size.isValid()) {
            for (qsizetype i = 0; i < m_renditions.size(); ++i) {
                if (m_renditions.at(i).size() != size)
                    continue;
                QPixmap& pixmap = m_renditionPixmaps[i];
                if (pixmap.isNull())
                    pixmap = QPixmap::fromImage(m_renditions.at(i));
                showRendition(label, pixmap);
                return true;
            }
        }
        if (m_full.isNull())
            return false;
        if (m_fullPixmap.isNull())
            m_fullPixmap = QPixmap::fromImage(m_full);
        showPicture(label, m_fullPixmap);
        return true;
    }

private:
    const QImage& m_full;
    const QList<QImage>& m_renditions;
    QPixmap m_fullPixmap;
    QHash<qsizetype, QPixmap> m_renditionPixmaps;
};

// A label's picture as it was stretched for it, kept on disk beside the picture it was made from, so
// that the next start shows it with no decoding and no scaling (and, when every label of the start
// has its own, with no decoding thread at all). Named by the picture's file and the size: a label of
// another size misses it. It holds the pixels as the label's pixmap holds them, after a header that
// is checked on reading; a file that does not read back whole, or whose picture is gone or was
// written anew, is taken for missing, and the picture is decoded and stretched again.
constexpr quint32 kRenditionMagic = 0x594c5332; // "YLS2"

struct RenditionHeader {
    quint32 magic = kRenditionMagic;
    quint32 width = 0;
    quint32 height = 0;
    quint32 format = 0;
    quint32 bytesPerLine = 0;
    quint32 unused = 0;
    // The size of the picture's file it was made from: one written anew since is another picture.
    qint64 pictureBytes = 0;
};
static_assert(sizeof(RenditionHeader) == 32, "read and written as it lies in memory, with no padding");

QString renditionPath(const QString& picturePath, const QSize& size) {
    return QStringLiteral("%1-%2x%3").arg(picturePath).arg(size.width()).arg(size.height());
}

bool isPixmapFormat(QImage::Format format, const ScreenFormats& formats) {
    return format == formats.opaque || format == formats.alpha;
}

// Where a rendition's pixels are mapped, for unmapping them when the image that shows them goes.
struct RenditionMapping {
    void* start = nullptr;
    std::size_t length = 0;
};

void unmapRendition(void* info) {
    const auto* mapping = static_cast<RenditionMapping*>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// The rendition's pixels are mapped from its file rather than read into memory of their own: the
// pages the file already has in the system's cache are shared in one call, where reading them meant
// a page fault for every 4 KB of a fresh buffer and a copy. The mapping lives as long as the image.
// Nothing of the mapping is read here (the header was read from the file): a page becomes part of
// the app's memory only when it is painted, so a tile out of sight, like a banner's next page or
// goods below the fold, costs no memory until it is shown. A file is only ever replaced by a
// rename or removed, never cut short in place, so the mapped pixels stay as they were checked.
QImage readRendition(const QString& picturePath, const QSize& size, const ScreenFormats& formats) {
    const QFileInfo picture(picturePath);
    QFile file(renditionPath(picturePath, size));
    RenditionHeader header;
    if (!picture.isFile() || !file.open(QIODevice::ReadOnly) ||
        file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header) ||
        header.magic != kRenditionMagic || header.width != quint32(size.width()) ||
        header.height != quint32(size.height()) || header.pictureBytes != picture.size() ||
        header.format >= QImage::NImageFormats || !isPixmapFormat(QImage::Format(header.format), formats))
        return {};
    const auto format = QImage::Format(header.format);
    // The line length a fresh image of that size and format has, as it was written.
    const qint64 bytesPerLine =
        (qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const qint64 length = qint64(sizeof header) + bytesPerLine * size.height();
    if (header.bytesPerLine != quint64(bytesPerLine) || file.size() != length)
        return {};
    void* mapped = mmap(nullptr, std::size_t(length), PROT_READ, MAP_PRIVATE, file.handle(), 0);
    if (mapped == MAP_FAILED)
        return {};
    auto* mapping = new RenditionMapping{mapped, std::size_t(length)};
    QImage image(static_cast<const uchar*>(mapped) + sizeof header, size.width(), size.height(),
                 qsizetype(bytesPerLine), format, unmapRendition, mapping);
    if (image.isNull())
        unmapRendition(mapping);
    return image;
}

// Run on the decoding thread, after the picture's own file is written.
void writeRendition(const QString& picturePath, const QImage& rendition, const ScreenFormats& formats) {
    const QFileInfo picture(picturePath);
    if (!picture.isFile() || !isPixmapFormat(rendition.format(), formats))
        return;
    RenditionHeader header;
    header.width = quint32(rendition.width());
    header.height = quint32(rendition.height());
    header.format = quint32(rendition.format());
    header.bytesPerLine = quint32(rendition.bytesPerLine());
    header.pictureBytes = picture.size();
    writeAtomically(
        renditionPath(picturePath, rendition.size()),
        {QByteArrayView(reinterpret_cast<const char*>(&header), sizeof header),
         QByteArrayView(reinterpret_cast<const char*>(rendition.constBits()), rendition.sizeInBytes())});
}

// Before a picture's file is written anew: no rendition of what it held may be shown for it.
void removeRenditions(const QString& picturePath) {
    const QFileInfo picture(picturePath);
    QDir folder = picture.absoluteDir();
    for (const QString& name :
         folder.entryList({picture.fileName() + QStringLiteral("-*")}, QDir::Files | QDir::Hidden))
        folder.remove(name);
}

} // namespace

ImageLoader& ImageLoader::sharedInstance() {
    static auto* instance = new ImageLoader(QCoreApplication::instance());
    return *instance;
}

ImageLoader::ImageLoader(QObject* parent) : QObject(parent) {
    m_decoding.setMaxThreadCount(1);
    m_memory.setMaxCost(kMemoryCostKb);
}

ImageLoader::~ImageLoader() = default;

void ImageLoader::setStretchesPicture(QLabel* label) {
    label->setProperty(kLabelStretchesProperty, true);
}

QString ImageLoader::cacheKey(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

QString ImageLoader::diskPath(const QString& key) {
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return Paths::caches() + QStringLiteral("/images/") + QString::fromLatin1(hash);
}

void ImageLoader::setImage(QLabel* label, const QUrl& url, const QString& placeholderName, Options options) {
    if (!label)
        return;
    const QString key = cacheKey(url);
    label->setProperty(kLabelUrlProperty, key);
    label->setProperty(kLabelRenditionKeyProperty, QVariant());
    // Watched for its size: a stretched placeholder or picture follows it.
    label->installEventFilter(this);
    if (isFetchable(url) && showFromMemory(label, key))
        return;
    showPlaceholder(label, placeholderName,
                    placeholderName.isEmpty() ? QPixmap() : imageNamed(placeholderName));
    if (label->hasScaledContents() && !placeholderName.isEmpty() && label->isVisible())
        fitPlaceholder(label);
    request(url, key, {{}, label, options.failureImageName}, options);
}

bool ImageLoader::showFromMemory(QLabel* label, const QString& key) {
    const QSize size = shownSize(label);
    if (const QImage* rendition = size.isValid() ? m_memory.object(renditionKey(key, size)) : nullptr) {
        showRendition(label, QPixmap::fromImage(*rendition));
        return true;
    }
    if (const QImage* full = m_memory.object(key)) {
        showPicture(label, QPixmap::fromImage(*full));
        return true;
    }
    return false;
}

void ImageLoader::refit(QLabel* label) {
    const QString key = label->property(kLabelUrlProperty).toString();
    const QSize size = shownSize(label);
    // Only a picture this loader stretched, still shown, and now at another size than the label's.
    const QVariant rendition = label->property(kLabelRenditionKeyProperty);
    if (!rendition.isValid() || label->pixmap().cacheKey() != rendition.toLongLong() || !size.isValid() ||
        label->pixmap().size() == size)
        return;
    if (showFromMemory(label, key))
        return;
    request(QUrl(key), key, {{}, label, {}}, {});
}

bool ImageLoader::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && watched->isWidgetType()) {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            if (label->isVisible() && !showKeptRendition(label))
                fitPlaceholder(label);
            refit(label);
        }
    }
    return QObject::eventFilter(watched, event);
}

// While a launch holds its pictures for the first frame, a tile in sight whose picture was stretched
// to its size on an earlier run is given that rendition as it is shown: the frame paints the picture
// rather than a placeholder stretched for it and then the picture over it in a second frame. It is
// one small read and a mapping, on the main thread as after the frame; nothing is decoded and the
// decoding thread is not started. A tile out of sight, or one whose rendition is missing, waits for
// the frame as before.
bool ImageLoader::showKeptRendition(QLabel* label) {
    const QString key = label->property(kLabelUrlProperty).toString();
    const auto waiting = m_waiting.find(key);
    if (key.isEmpty() || waiting == m_waiting.end())
        return false;
    const auto isThisLabel = [label](const Waiter& waiter) { return waiter.label == label; };
    const QSize size = shownSize(label);
    // The region in sight last: a label's every resize comes here.
    if (!size.isValid() || std::none_of(waiting->cbegin(), waiting->cend(), isThisLabel) ||
        label->visibleRegion().isEmpty())
        return false;
    const QImage rendition = readRendition(diskPath(key), size, screenFormats());
    if (rendition.isNull())
        return false;
    keep(renditionKey(key, size), rendition);
    showRendition(label, QPixmap::fromImage(rendition));
    waiting->removeIf(isThisLabel);
    if (waiting->isEmpty())
        m_waiting.erase(waiting);
    return true;
}

void ImageLoader::fitPlaceholder(QLabel* label) {
    const QString name = label->property(kLabelPlaceholderProperty).toString();
    if (name.isEmpty() ||
        label->pixmap().cacheKey() != label->property(kLabelPlaceholderKeyProperty).toLongLong())
        return;
    const QSize size = label->contentsRect().size();
    // A layout sizes a label by its picture: the picture must not follow the label's size there.
    // A label out of sight (below the fold of a page) scales its placeholder itself if it is ever
    // painted, so it costs nothing until then.
    const QWidget* parent = label->parentWidget();
    if (!label->hasScaledContents() || size.isEmpty() || (parent && parent->layout()) ||
        label->visibleRegion().isEmpty())
        return;
    // A label that stretches its picture scales it again for each label, at its first paint; a
    // screen of like tiles paints one placeholder scaled once per tile. Scaled here instead, as the
    // label would scale it, one scaling serves every label of that size.
    const QPixmap fitted = stretchedImageNamed(name, size, label->devicePixelRatio());
    if (label->pixmap().cacheKey() != fitted.cacheKey())
        showPlaceholder(label, name, fitted);
}

void ImageLoader::download(const QUrl& url, Completion completion, Options options) {
    if (!isMainThread()) {
        dispatchMain(
            [this, url, completion = std::move(completion), options] { download(url, completion, options); });
        return;
    }
    request(url, cacheKey(url), {std::move(completion), {}, {}}, options);
}

// What one decoding gave for the callers of one URL: the picture as decoded, for those that take it
// whole, and its stretchings for the labels. Null when there was no picture.
struct ImageLoader::Decoded {
    QImage full;
    QList<QImage> renditions;

    bool isNull() const { return full.isNull() && renditions.isEmpty(); }
};

namespace {

// Decodes a picture (a file or bytes) into what `wanted` asks for. Run on a pool thread. A picture
// wanted only stretched is decoded into the thread's own buffer, which the next picture of that size
// reuses: the home tab's banners share their size, and a fresh buffer is a page fault per page.
template <typename Wanted, typename Result>
Result decodeFor(QIODevice* device, const Wanted& wanted, const ScreenFormats& formats) {
    Result result;
    QImageReader reader(device);
    // Named by its first bytes where it is a PNG, as the image host's pictures are: left to find
    // the format itself, the reader would load every image plugin to ask each whether it reads it.
    if (device->peek(8) == QByteArrayLiteral("\x89PNG\r\n\x1a\n")) {
        reader.setFormat(QByteArrayLiteral("png"));
        reader.setAutoDetectImageFormat(false);
    }
    if (wanted.full) {
        result.full = reader.read();
        if (result.full.isNull())
            return result;
    }
    if (wanted.sizes.isEmpty())
        return result;
    thread_local QImage buffer;
    QImage decoded = result.full;
    if (decoded.isNull()) {
        // The buffer is this thread's alone and unshared here, so the reader writes into it.
        if (!reader.read(&buffer)) {
            buffer = QImage();
            return result;
        }
        decoded = buffer;
    }
    const QImage pixmapImage = asPixmapHoldsIt(decoded, formats);
    for (const QSize& size : wanted.sizes)
        result.renditions.append(stretched(pixmapImage, size));
    // A picture that the memory cache would not keep is not kept here either, for a next one of its
    // size that may never come.
    if (buffer.sizeInBytes() > qsizetype(kMostKeptCostKb) * 1024)
        buffer = QImage();
    return result;
}

} // namespace

void ImageLoader::serveFailure(const QString& key, const Waiter& waiter) {
    if (!waiter.label) {
        if (waiter.completion)
            waiter.completion({});
    } else if (waiter.label->property(kLabelUrlProperty).toString() == key &&
               !waiter.failureImageName.isEmpty()) {
        showPicture(waiter.label, imageNamed(waiter.failureImageName));
    }
}

void ImageLoader::request(const QUrl& url, const QString& key, Waiter waiter, Options options) {
    if (!isFetchable(url) || (!options.retryFailed && m_failed.contains(key))) {
        // Failed, yet never before the call has returned.
        dispatchMain([key, waiter = std::move(waiter)] { serveFailure(key, waiter); });
        return;
    }
    if (!waiter.label) {
        if (const QImage* cached = m_memory.object(key)) {
            dispatchMain([completion = std::move(waiter.completion), image = *cached] {
                if (completion)
                    completion(image);
            });
            return;
        }
    }
    // One fetch per URL however many ask for it while it runs.
    QList<Waiter>& waiting = m_waiting[key];
    waiting.append(std::move(waiter));
    if (waiting.size() == 1)
        lookOnDisk(url, key);
}

ImageLoader::Wanted ImageLoader::wantedFor(const QString& key) const {
    Wanted wanted;
    for (const Waiter& waiter : m_waiting.value(key)) {
        if (!waiter.label) {
            // A label gone meanwhile (its page rebuilt from a reply) wants nothing: only a caller
            // waiting for the picture itself wants it whole.
            if (waiter.completion)
                wanted.full = true;
            continue;
        }
        if (waiter.label->property(kLabelUrlProperty).toString() != key)
            continue;
        const QSize size = shownSize(waiter.label);
        if (!size.isValid())
            wanted.full = true;
        else if (!wanted.sizes.contains(size))
            wanted.sizes.append(size);
    }
    // With every label gone, the picture is still read, so that it is not taken for missing.
    if (wanted.sizes.isEmpty())
        wanted.full = true;
    return wanted;
}

void ImageLoader::lookOnDisk(const QUrl& url, const QString& key) {
    // Reading and decoding a picture takes long enough to stutter a scrolling list: off the main
    // thread with it.
    // At start, not before the first frame is out: that frame shows the placeholders anyway, and
    // a pool thread started for the pictures would slow it down. The sizes are read then too, when
    // the labels have theirs.
    const QString path = diskPath(key);
    const QPointer<ImageLoader> self(this);
    afterStartFrame([self, path, url, key] {
        // Every label that waited may have been given its kept rendition meanwhile.
        if (!self || !self->m_waiting.contains(key))
            return;
        const Wanted wanted = self->wantedFor(key);
        const ScreenFormats formats = screenFormats();
        // Labels whose renditions are all kept are given them here: a few small reads, cheaper
        // than handing them to the decoding thread and far cheaper than starting it.
        if (!wanted.full) {
            Decoded kept;
            for (const QSize& size : wanted.sizes) {
                QImage rendition = readRendition(path, size, formats);
                if (rendition.isNull())
                    break;
                kept.renditions.append(std::move(rendition));
            }
            if (kept.renditions.size() == wanted.sizes.size())
                return self->finish(url, key, kept, false);
        }
        self->m_decoding.start([self, path, url, key, wanted, formats] {
            QFile file(path);
            const Decoded decoded = file.open(QIODevice::ReadOnly)
                                        ? decodeFor<Wanted, Decoded>(&file, wanted, formats)
                                        : Decoded();
            file.close();
            for (const QImage& rendition : decoded.renditions)
                writeRendition(path, rendition, formats);
            dispatchMain([self, decoded, url, key] {
                if (!self)
                    return;
                if (decoded.isNull())
                    self->fetch(url, key);
                else
                    self->finish(url, key, decoded, false);
            });
        });
    });
}

void ImageLoader::fetch(const QUrl& url, const QString& key) {
    if (!m_session) {
        // Pictures carry no cookie, so they may follow a redirect, but never from https down to
        // http; the image host's own cookies are kept as a browser would.
        HttpSessionSettings settings;
        settings.followSafeRedirects = true;
        settings.manualCookies = false;
        HttpError error;
        m_session = openHttpSession(settings, this, &error);
        // Without the network library no picture comes; another run may have it.
        if (!m_session)
            return finish(url, key, {}, false);
    }
    HttpRequest request;
    request.url = url;
    request.transferTimeoutMs = kTransferTimeoutMs;
    m_session->send(request, [this, url, key](const HttpResponse& response) { fetched(response, url, key); });
}

void ImageLoader::fetched(const HttpResponse& response, const QUrl& url, const QString& key) {
    const bool hostAnswered = response.status.has_value();
    const int code = response.status.value_or(0);
    if (response.failure != HttpResponse::Failure::None || code < 200 || code > 299) {
        // A refusal by the image host is remembered; a lost connection or a time-out may well
        // go better next time.
        return finish(url, key, {}, hostAnswered);
    }
    const QByteArray bytes = response.body;
    const QString path = diskPath(key);
    const QPointer<ImageLoader> self(this);
    const Wanted wanted = wantedFor(key);
    const ScreenFormats formats = screenFormats();
    m_decoding.start([self, bytes, path, url, key, wanted, formats] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const Decoded decoded = decodeFor<Wanted, Decoded>(&buffer, wanted, formats);
        if (!decoded.isNull()) {
            removeRenditions(path);
            if (writeAtomically(path, {bytes})) {
                for (const QImage& rendition : decoded.renditions)
                    writeRendition(path, rendition, formats);
            }
        }
        dispatchMain([self, decoded, url, key] {
            if (self)
                self->finish(url, key, decoded, decoded.isNull());
        });
    });
}

void ImageLoader::keep(const QString& key, const QImage& image) {
    if (image.isNull())
        return;
    if (costKb(image) > kMostKeptCostKb)
        m_memory.remove(key);
    else
        m_memory.insert(key, new QImage(image), costKb(image));
}

void ImageLoader::finish(const QUrl& url, const QString& key, const Decoded& decoded, bool rememberFailure) {
    if (!decoded.isNull()) {
        keep(key, decoded.full);
        for (const QImage& rendition : decoded.renditions)
            keep(renditionKey(key, rendition.size()), rendition);
        m_failed.remove(key);
    } else if (rememberFailure) {
        m_failed.insert(key);
    }
    const QList<Waiter> waiters = m_waiting.take(key);
    LabelPixmaps pixmaps(decoded.full, decoded.renditions);
    // Those that came while the picture was decoded, for a form of it that was not made.
    QList<Waiter> again;
    for (const Waiter& waiter : waiters) {
        if (!waiter.label) {
            if (!waiter.completion)
                continue; // its label is gone
            if (decoded.isNull())
                serveFailure(key, waiter);
            else if (decoded.full.isNull())
                again.append(waiter);
            else if (waiter.completion)
                waiter.completion(decoded.full);
            continue;
        }
        QLabel* label = waiter.label;
        if (!label || label->property(kLabelUrlProperty).toString() != key)
            continue;
        if (decoded.isNull())
            serveFailure(key, waiter);
        else if (!pixmaps.show(label))
            again.append(waiter);
    }
    if (again.isEmpty())
        return;
    m_waiting[key] = again;
    lookOnDisk(url, key);
}
