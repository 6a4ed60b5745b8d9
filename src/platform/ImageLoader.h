#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <functional>

class HttpSession;
class QLabel;
struct HttpResponse;

struct ImageLoadOptions {
    // A URL that the image host refused, or that gave no picture, is not asked for again in this
    // run unless this is set.
    bool retryFailed = false;
    // The picture (by name) that a label shows when its picture cannot be had; empty keeps the
    // placeholder.
    QString failureImageName;
};

// Pictures from the image host, kept in memory and on disk (files under Paths::caches() named by a
// hash of the URL, holding the bytes the host sent). Only http and https URLs are fetched; anything
// else fails at once. Every completion runs on the main thread, never before the call that asked for
// it has returned.
//
// A plain label that stretches its picture over a size of its own is given the picture already
// stretched to that size, as the label would stretch it at its first paint: what it paints is the
// same, but the full picture is never held beside it, and the stretching is done off the main thread.
// That stretched picture is kept on disk beside the picture too, so that a label of that size is
// shown it at the next run with no decoding at all.
//
// Labels are shown what was decoded for them straight from the decoding: a picture too big for the
// memory cache is decoded once and shown all the same, and is decoded again only when asked for
// again.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    // A null image means the picture could not be had.
    using Completion = std::function<void(const QImage& image)>;

    using Options = ImageLoadOptions;

    static ImageLoader& sharedInstance();
    explicit ImageLoader(QObject* parent = nullptr);
    ~ImageLoader() override;

    // Shows the placeholder picture (by name; an empty name shows nothing) at once, then the
    // picture at url when it comes. A label given another URL in the meantime never shows the
    // late picture of the earlier one; to show a fixed picture in a label that had a URL, call
    // this with an empty URL and the picture's name.
    void setImage(QLabel* label, const QUrl& url, const QString& placeholderName, Options options = {});
    void download(const QUrl& url, Completion completion, Options options = {});

    // Marks a label of a class of its own that paints its whole picture stretched over its contents,
    // as a plain label that scales its contents does: when it scales its contents and no layout
    // sizes it, it is given its picture at its size, as such a plain label is.
    static void setStretchesPicture(QLabel* label);

    // Waits until the pictures on their way to the disk are written (a folder that is about to be
    // removed, say, would otherwise be made again by the write).
    void waitForWrites() { m_decoding.waitForDone(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One caller waiting for a URL: a completion, or a label shown the picture at its size.
    struct Waiter {
        Completion completion;
        QPointer<QLabel> label;
        QString failureImageName;
    };
    // What the callers waiting for one URL asked for, read when its picture is decoded.
    struct Wanted {
        bool full = false;
        QList<QSize> sizes;
    };
    struct Decoded;

    void request(const QUrl& url, const QString& key, Waiter waiter, Options options);
    Wanted wantedFor(const QString& key) const;
    static void serveFailure(const QString& key, const Waiter& waiter);
    // Keeps a decoded picture in memory unless it would take too much of it.
    void keep(const QString& key, const QImage& image);
    // Shows the label the picture of key that is in memory at the label's size, or the full one.
    bool showFromMemory(QLabel* label, const QString& key);
    // Asks again for a label's picture at the size it now has, showing what it shows meanwhile.
    void refit(QLabel* label);
    // Puts the placeholder a stretching label shows at the label's size (see ImageLoader.cpp).
    void fitPlaceholder(QLabel* label);
    // Gives a waiting label in sight the rendition kept on disk for its size, if there is one.
    bool showKeptRendition(QLabel* label);
    static QString cacheKey(const QUrl& url);
    static QString diskPath(const QString& key);
    void lookOnDisk(const QUrl& url, const QString& key);
    void fetch(const QUrl& url, const QString& key);
    void fetched(const HttpResponse& response, const QUrl& url, const QString& key);
    void finish(const QUrl& url, const QString& key, const Decoded& decoded, bool rememberFailure);

    // Made with the first picture fetched, so that a start that fetches none never opens the
    // network library.
    HttpSession* m_session = nullptr;
    // Pictures are read and decoded one at a time, on one thread: a pool thread each would each
    // take a heap of their own from the C library for the pictures they decode, and a screen of
    // pictures started one for each core.
    QThreadPool m_decoding;
    QCache<QString, QImage> m_memory;
    QHash<QString, QList<Waiter>> m_waiting;
    QSet<QString> m_failed;
};
