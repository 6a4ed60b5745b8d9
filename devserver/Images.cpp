// The image host: pictures we draw ourselves for goods, shops, banners, categories, avatars, tab
// icons and services, and the avatars customers upload.
#include "DevServer.h"
#include "HttpServer.h"
#include "Routes.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <algorithm>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr size_t kMaxCached = 512;
// Uploaded pictures kept in memory, at most this many bytes together.
constexpr size_t kMaxUploadedBytes = 64 * 1024 * 1024;

QSize sizeFor(const QString& kind, const QString& name) {
    if (kind == QLatin1String("goods"))
        return name.endsWith(u'd') ? QSize(750, 1500) : QSize(200, 200);
    if (kind == QLatin1String("banner") || kind == QLatin1String("activity"))
        return {750, 300};
    if (kind == QLatin1String("tab"))
        return {75, 75};
    return {120, 120};
}

// A tab icon is a line drawing of what the tab holds; the app shows it at a third of its size.
void drawTabGlyph(QPainter& painter, const QString& name, const QColor& color) {
    QPen pen(color, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (name.startsWith(QLatin1String("home"))) {
        painter.drawPolyline(QPolygonF({{12, 36}, {37.5, 12}, {63, 36}}));
        painter.drawPolyline(QPolygonF({{19, 31}, {19, 62}, {56, 62}, {56, 31}}));
        painter.drawRect(QRectF(31, 44, 13, 18));
    } else if (name.startsWith(QLatin1String("store"))) {
        painter.drawRoundedRect(QRectF(14, 26, 47, 36), 4, 4);
        painter.drawArc(QRectF(26, 12, 23, 26), 0, 180 * 16);
    } else if (name.startsWith(QLatin1String("cart"))) {
        painter.drawPolyline(QPolygonF({{8, 14}, {18, 14}, {26, 50}, {60, 50}, {66, 24}, {21, 24}}));
        painter.drawEllipse(QPointF(30, 60), 4, 4);
        painter.drawEllipse(QPointF(56, 60), 4, 4);
    } else {
        painter.drawEllipse(QPointF(37.5, 26), 12, 12);
        painter.drawArc(QRectF(14, 42, 47, 40), 0, 180 * 16);
    }
}

QByteArray draw(const QString& kind, const QString& name) {
    const QSize size = sizeFor(kind, name);
    QColor base;
    if (kind == QLatin1String("tab"))
        base = name.endsWith(QLatin1String("selected")) ? QColor(QStringLiteral("#1A9EF2"))
                                                        : QColor(QStringLiteral("#747474"));
    else
        base = QColor::fromHsv(int(qHash(kind + u'/' + name) % 360), 120, 220);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kind == QLatin1String("tab") ? Qt::transparent : base);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (kind == QLatin1String("tab")) {
        drawTabGlyph(painter, name, base);
    } else {
        painter.setBrush(base.lighter(130));
        const int side = qMin(size.width(), size.height()) * 2 / 3;
        painter.drawEllipse(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side));
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class ImageHost {
public:
    explicit ImageHost(DevServer& server) : m_server(server) {}

    void serve(const httplib::Request& request, httplib::Response& response) {
        const QString path = QString::fromStdString(request.matches[1]);
        static const QRegularExpression uploaded(QStringLiteral("\\Aavatar/(u_[0-9a-f]{24}\\.(jpg|png))\\z"));
        static const QRegularExpression generated(
            QStringLiteral("\\A(goods|shop|banner|category|avatar|tab|activity|service|staff)/"
                           "([A-Za-z0-9_]{1,40})\\.png\\z"));
        if (const auto match = uploaded.match(path); match.hasMatch()) {
            if (const std::shared_ptr<const std::string> bytes = uploadedPicture(path, match.captured(1))) {
                const char* type = match.captured(2) == QLatin1String("png") ? "image/png" : "image/jpeg";
                // Every request shares the one copy: a crowd asking for a large avatar makes the
                // back-end neither read it nor copy it for each, nor hold it more than once for
                // clients that take their replies slowly. An empty file (an earlier back-end's
                // upload cut short by a full disk) is answered empty by the server's framing, which
                // drops a provider of no length. Whatever it is asked, it gives nothing past the
                // picture.
                response.set_content_provider(bytes->size(), type, http_connections::sharedContent(bytes));
                return;
            }
        } else if (const auto match = generated.match(path); match.hasMatch()) {
            std::lock_guard lock(m_mutex);
            auto it = m_cache.find(path);
            // Any name draws a picture, so the cache is bounded.
            if (it == m_cache.end() && m_cache.size() >= kMaxCached)
                m_cache.clear();
            if (it == m_cache.end())
                it = m_cache.emplace(path, draw(match.captured(1), match.captured(2))).first;
            response.set_content(it->second.toStdString(), "image/png");
            return;
        }
        response.status = 404;
        response.set_content("not found", "text/plain");
    }

    // The upload of `path` wrote its file: it is read again when next asked for.
    void forget(const QString& path) {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_uploaded.find(path); it != m_uploaded.end()) {
            m_uploadedBytes -= it->second->size();
            m_uploaded.erase(it);
        }
    }

private:
    // Read under the lock: a crowd that asks for a picture not yet in memory all at once would
    // otherwise read and copy it once for each of them. An upload's forget() waits for a read in
    // progress, so what that read took from the file before it changed is not kept.
    std::shared_ptr<const std::string> uploadedPicture(const QString& path, const QString& name) {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_uploaded.find(path); it != m_uploaded.end())
            return it->second;
        QFile file(QDir(m_server.dataPath(QStringLiteral("avatars"))).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        std::string read(std::size_t(std::max<qint64>(file.size(), 0)), '\0');
        if (file.read(read.data(), qint64(read.size())) != qint64(read.size()))
            return nullptr;
        auto bytes = std::make_shared<const std::string>(std::move(read));
        if (m_uploadedBytes + bytes->size() > kMaxUploadedBytes) {
            m_uploaded.clear();
            m_uploadedBytes = 0;
        }
        m_uploaded.emplace(path, bytes);
        m_uploadedBytes += bytes->size();
        return bytes;
    }

    DevServer& m_server;
    std::mutex m_mutex;
    std::map<QString, QByteArray> m_cache;
    std::map<QString, std::shared_ptr<const std::string>> m_uploaded;
    size_t m_uploadedBytes = 0;
};

} // namespace

void registerImageRoutes(DevServer& server) {
    auto host = std::make_shared<ImageHost>(server);
    server.setPictureWritten([host](const QString& path) { host->forget(path); });
    server.get(R"(/img/(.+))", [host](const httplib::Request& request, httplib::Response& response) {
        host->serve(request, response);
    });
}
