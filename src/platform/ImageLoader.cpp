#include "platform/ImageLoader.h"

#include "platform/Dispatch.h"
#include "platform/FirstFrame.h"
#include "platform/HttpReplyFailure.h"
#include "platform/Images.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QSaveFile>

namespace {

// Which URL a label is waiting for; a completion for any other URL leaves the label alone.
constexpr char kLabelUrlProperty[] = "yl_imageUrl";
// The placeholder (by name) a label shows while it waits, and the picture it was given for it; a
// label that has been given anything else since is no longer this loader's to change.
constexpr char kLabelPlaceholderProperty[] = "yl_placeholder";
constexpr char kLabelPlaceholderKeyProperty[] = "yl_placeholderKey";
constexpr int kMemoryCostKb = 48 * 1024;
constexpr int kTransferTimeoutMs = 15000;

int costKb(const QImage& image) {
    return int(image.sizeInBytes() / 1024) + 1;
}

bool isFetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void deliverLater(const ImageLoader::Completion& completion, const QImage& image) {
    if (completion)
        dispatchMain([completion, image] { completion(image); });
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A label that stretches its picture scales it again for each label, at its first paint; a screen
// of like tiles paints one placeholder scaled once per tile. Scaled here instead, as the label
// would scale it, one scaling serves every label of that size.
QPixmap scaledPlaceholder(const QString& name, const QSize& size, qreal ratio) {
    const QString key = QStringLiteral("yl-placeholder:%1:%2x%3@%4")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(
        imageNamed(name).toImage().scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void showPlaceholder(QLabel* label, const QString& name, const QPixmap& pixmap) {
    label->setPixmap(pixmap);
    label->setProperty(kLabelPlaceholderProperty, name);
    label->setProperty(kLabelPlaceholderKeyProperty, label->pixmap().cacheKey());
}

void showPicture(QLabel* label, const QPixmap& pixmap) {
    label->setProperty(kLabelPlaceholderProperty, QVariant());
    label->setPixmap(pixmap);
}

} // namespace

ImageLoader& ImageLoader::sharedInstance() {
    static auto* instance = new ImageLoader(QCoreApplication::instance());
    return *instance;
}

ImageLoader::ImageLoader(QObject* parent) : QObject(parent) {
    m_memory.setMaxCost(kMemoryCostKb);
}

ImageLoader::~ImageLoader() = default;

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
    if (const QImage* cached = isFetchable(url) ? m_memory.object(key) : nullptr) {
        showPicture(label, QPixmap::fromImage(*cached));
        return;
    }
    showPlaceholder(label, placeholderName,
                    placeholderName.isEmpty() ? QPixmap() : imageNamed(placeholderName));
    if (label->hasScaledContents() && !placeholderName.isEmpty()) {
        label->installEventFilter(this);
        if (label->isVisible())
            fitPlaceholder(label);
    }
    const QPointer<QLabel> target(label);
    download(
        url,
        [target, key, failure = options.failureImageName](const QImage& image) {
            if (!target || target->property(kLabelUrlProperty).toString() != key)
                return;
            if (!image.isNull())
                showPicture(target, QPixmap::fromImage(image));
            else if (!failure.isEmpty())
                showPicture(target, imageNamed(failure));
        },
        options);
}

bool ImageLoader::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && watched->isWidgetType()) {
        if (auto* label = qobject_cast<QLabel*>(watched); label && label->isVisible())
            fitPlaceholder(label);
    }
    return QObject::eventFilter(watched, event);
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
    const QPixmap fitted = scaledPlaceholder(name, size, label->devicePixelRatio());
    if (label->pixmap().cacheKey() != fitted.cacheKey())
        showPlaceholder(label, name, fitted);
}

void ImageLoader::download(const QUrl& url, Completion completion, Options options) {
    if (!isMainThread()) {
        dispatchMain(
            [this, url, completion = std::move(completion), options] { download(url, completion, options); });
        return;
    }
    if (!isFetchable(url))
        return deliverLater(completion, {});
    const QString key = cacheKey(url);
    if (const QImage* cached = m_memory.object(key))
        return deliverLater(completion, *cached);
    if (!options.retryFailed && m_failed.contains(key))
        return deliverLater(completion, {});

    // One fetch per URL however many ask for it while it runs.
    QList<Completion>& waiting = m_waiting[key];
    waiting.append(std::move(completion));
    if (waiting.size() == 1)
        lookOnDisk(url, key);
}

void ImageLoader::lookOnDisk(const QUrl& url, const QString& key) {
    // Reading and decoding a picture takes long enough to stutter a scrolling list: off the main
    // thread with it.
    // At start, not before the first frame is out: that frame shows the placeholders anyway, and
    // a pool thread started for the pictures would slow it down.
    const QString path = diskPath(key);
    const QPointer<ImageLoader> self(this);
    afterStartFrame([self, path, url, key] {
        if (!self)
            return;
        dispatchGlobal([self, path, url, key] {
            const QImage image = QFile::exists(path) ? QImage(path) : QImage();
            dispatchMain([self, image, url, key] {
                if (!self)
                    return;
                if (image.isNull())
                    self->fetch(url, key);
                else
                    self->finish(key, image, false);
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
            return finish(key, {}, false);
    }
    HttpRequest request;
    request.url = url;
    request.transferTimeoutMs = kTransferTimeoutMs;
    m_session->send(request, [this, key](const HttpResponse& response) { fetched(response, key); });
}

void ImageLoader::fetched(const HttpResponse& response, const QString& key) {
    const bool hostAnswered = response.status.has_value();
    const int code = response.status.value_or(0);
    if (response.failure != HttpResponse::Failure::None || code < 200 || code > 299) {
        // A refusal by the image host is remembered; a lost connection or a time-out may well
        // go better next time.
        return finish(key, {}, hostAnswered);
    }
    const QByteArray bytes = response.body;
    const QString path = diskPath(key);
    const QPointer<ImageLoader> self(this);
    dispatchGlobal([self, bytes, path, key] {
        const QImage image = QImage::fromData(bytes);
        if (!image.isNull())
            writeAtomically(path, bytes);
        dispatchMain([self, image, key] {
            if (self)
                self->finish(key, image, image.isNull());
        });
    });
}

void ImageLoader::finish(const QString& key, const QImage& image, bool rememberFailure) {
    if (!image.isNull()) {
        m_memory.insert(key, new QImage(image), costKb(image));
        m_failed.remove(key);
    } else if (rememberFailure) {
        m_failed.insert(key);
    }
    const QList<Completion> completions = m_waiting.take(key);
    for (const Completion& completion : completions) {
        if (completion)
            completion(image);
    }
}
