#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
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
// hash of the URL). Only http and https URLs are fetched; anything else fails at once. Every
// completion runs on the main thread, never before the call that asked for it has returned.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the placeholder a stretching label shows at the label's size (see ImageLoader.cpp).
    void fitPlaceholder(QLabel* label);
    static QString cacheKey(const QUrl& url);
    static QString diskPath(const QString& key);
    void lookOnDisk(const QUrl& url, const QString& key);
    void fetch(const QUrl& url, const QString& key);
    void fetched(const HttpResponse& response, const QString& key);
    void finish(const QString& key, const QImage& image, bool rememberFailure);

    // Made with the first picture fetched, so that a start that fetches none never opens the
    // network library.
    HttpSession* m_session = nullptr;
    QCache<QString, QImage> m_memory;
    QHash<QString, QList<Completion>> m_waiting;
    QSet<QString> m_failed;
};
