#include "platform/ImageLoader.h"

#include "platform/Application.h"
#include "platform/Images.h"
#include "platform/Paths.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/PictureReply.h"
#include "support/TestServer.h"
#include "support/UiTest.h"
#include "ui/RoundImageView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pngOf(QColor colour, QSize size = QSize(8, 6)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return pngBytes(image);
}

// Where a picture fetched from url is kept on disk, as every run finds it.
QString diskFileOf(const QUrl& url) {
    return Paths::caches() + "/images/" +
           QString::fromLatin1(
               QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha1)
                   .toHex());
}

TestServer::Reply imageReply(const QByteArray& bytes, int delayMs = 0) {
    TestServer::Reply reply;
    reply.contentType = "image/png";
    reply.body = bytes.toStdString();
    reply.delayMs = delayMs;
    return reply;
}

QColor shownColour(const QLabel& label) {
    const QPixmap pixmap = label.pixmap();
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(0, 0);
}

bool showsPlaceholder(const QLabel& label) {
    return !label.property("yl_placeholder").toString().isEmpty();
}

struct Downloads {
    int calls = 0;
    bool offMainThread = false;
    QImage last;
};

class ImageLoaderTest : public testing::Test {
protected:
    QUrl url(const std::string& path) const { return QUrl(server.baseUrl() + QString::fromStdString(path)); }

    // Starts a download that records into the returned record.
    std::shared_ptr<Downloads> start(ImageLoader& loader, const QUrl& target,
                                     ImageLoader::Options options = {}) {
        auto record = std::make_shared<Downloads>();
        loader.download(
            target,
            [record](const QImage& image) {
                ++record->calls;
                record->last = image;
                record->offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            },
            options);
        return record;
    }
    std::shared_ptr<Downloads> downloadAndWait(ImageLoader& loader, const QUrl& target,
                                               ImageLoader::Options options = {}) {
        auto record = start(loader, target, options);
        EXPECT_TRUE(QTest::qWaitFor([&] { return record->calls > 0; }, 5000));
        return record;
    }

    TestServer server;
    ImageLoader loader;
};

TEST_F(ImageLoaderTest, KeepsPicturesInMemoryAndFetchesEachUrlOnce) {
    server.setReply("/img/a.png", imageReply(pngOf(Qt::red), 100));
    // Both ask while the fetch is running: one request serves them.
    const auto first = start(loader, url("/img/a.png"));
    const auto second = start(loader, url("/img/a.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->calls && second->calls; }, 5000));
    const auto third = downloadAndWait(loader, url("/img/a.png"));

    EXPECT_EQ(server.requestsTo("/img/a.png").size(), 1u);
    for (const auto& record : {first, second, third}) {
        EXPECT_EQ(record->calls, 1);
        EXPECT_FALSE(record->offMainThread);
        ASSERT_FALSE(record->last.isNull());
        EXPECT_EQ(record->last.size(), QSize(8, 6));
        EXPECT_EQ(record->last.pixelColor(0, 0), QColor(Qt::red));
    }
}

TEST_F(ImageLoaderTest, KeepsPicturesOnDiskForTheNextRun) {
    server.setReply("/img/b.png", imageReply(pngOf(Qt::blue)));
    ASSERT_FALSE(downloadAndWait(loader, url("/img/b.png"))->last.isNull());

    EXPECT_TRUE(QFile::exists(diskFileOf(url("/img/b.png"))));

    ImageLoader nextRun;
    const auto again = downloadAndWait(nextRun, url("/img/b.png"));
    EXPECT_EQ(server.requestsTo("/img/b.png").size(), 1u);
    ASSERT_FALSE(again->last.isNull());
    EXPECT_EQ(again->last.pixelColor(0, 0), QColor(Qt::blue));
}

class ImageLoaderRefusal : public ImageLoaderTest, public testing::WithParamInterface<const char*> {};

TEST_P(ImageLoaderRefusal, FailsAndKeepsThePlaceholder) {
    const QUrl target(QString::fromUtf8(GetParam()));
    const auto record = downloadAndWait(loader, target);
    EXPECT_EQ(record->calls, 1);
    EXPECT_TRUE(record->last.isNull());
    EXPECT_FALSE(record->offMainThread);

    QLabel label;
    loader.setImage(&label, target, "morentupian");
    QTest::qWait(20);
    EXPECT_EQ(label.pixmap().toImage(), imageNamed("morentupian").toImage());
    EXPECT_TRUE(QDir(Paths::caches() + "/images").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Urls, ImageLoaderRefusal,
                         testing::Values("", "file:///etc/hosts", "qrc:/assets/images/morentupian.svg",
                                         "ftp://127.0.0.1/a.png",
                                         "data:image/png;base64,iVBORw0KGgo=", "http:///no-host.png"));

// Tiles that stretch their placeholder paint exactly what a stretching label would, from one scaling
// per size; a label in a layout, or one showing its picture, is left as it is.
TEST_F(ImageLoaderTest, StretchingLabelsShareOnePlaceholderScaledToTheirSize) {
    QWidget page;
    page.resize(200, 200);
    QLabel first(&page), second(&page), picture(&page), reference(&page);
    int left = 0;
    for (QLabel* label : {&first, &second, &picture, &reference}) {
        label->setScaledContents(true);
        label->setGeometry(left, 0, 50, 30);
        left += 50;
    }
    reference.setPixmap(imageNamed("morentupian"));
    loader.setImage(&first, QUrl(), "morentupian");
    loader.setImage(&second, QUrl(), "morentupian");
    server.setReply("/img/tile.png", imageReply(pngOf(Qt::green)));
    loader.setImage(&picture, url("/img/tile.png"), "morentupian");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownColour(picture) == QColor(Qt::green); }, 5000));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    EXPECT_EQ(first.pixmap().deviceIndependentSize().toSize(), QSize(50, 30));
    EXPECT_EQ(first.pixmap().cacheKey(), second.pixmap().cacheKey());
    EXPECT_TRUE(first.grab().toImage() == reference.grab().toImage())
        << "painted as the label would paint it";
    EXPECT_EQ(shownColour(picture), QColor(Qt::green));

    second.resize(40, 40);
    EXPECT_EQ(second.pixmap().deviceIndependentSize().toSize(), QSize(40, 40));
    QPixmap own(10, 10);
    own.fill(Qt::blue);
    first.setPixmap(own);
    first.resize(45, 25);
    EXPECT_EQ(shownColour(first), QColor(Qt::blue)) << "a picture given by other code is its own";

    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* laidOut = new QLabel;
    laidOut->setScaledContents(true);
    layout->addWidget(laidOut);
    loader.setImage(laidOut, QUrl(), "morentupian");
    column.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&column));
    EXPECT_EQ(laidOut->pixmap().toImage(), imageNamed("morentupian").toImage());
}

// A picture with a shape in it, so that any other stretching than the label's shows in its pixels.
QByteArray drawnPng(QSize size, bool transparent) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(transparent ? QColor(Qt::transparent) : QColor(40, 160, 90));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 120, 30));
    painter.drawEllipse(
        QRectF(size.width() * 0.2, size.height() * 0.1, size.width() * 0.55, size.height() * 0.7));
    painter.end();
    return pngBytes(image);
}

struct StretchCase {
    const char* name;
    QSize picture;
    bool transparent;
    QSize label;
};

void PrintTo(const StretchCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageLoaderStretch : public ImageLoaderTest,
                           public testing::WithParamInterface<std::tuple<StretchCase, bool>> {};

// A stretching tile paints its picture exactly as it painted it when it was given the whole
// picture to stretch, whether the picture was fetched or left on disk by an earlier run, and again
// after the tile changes size; it holds only the picture at its own size.
TEST_P(ImageLoaderStretch, PaintsWhatTheLabelPaintedWithTheWholePicture) {
    const auto& [c, onDisk] = GetParam();
    const QByteArray png = drawnPng(c.picture, c.transparent);
    const QUrl target = url(std::string("/img/") + c.name + (onDisk ? "-kept" : "-new") + ".png");
    if (onDisk) {
        QDir().mkpath(Paths::caches() + "/images");
        QFile file(diskFileOf(target));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
    } else {
        server.setReply(target.path().toStdString(), imageReply(png));
    }
    QWidget page;
    page.resize(300, 300);
    QLabel tile(&page), reference(&page);
    for (QLabel* label : {&tile, &reference}) {
        label->setScaledContents(true);
        label->resize(c.label);
    }
    reference.move(0, 150);
    reference.setPixmap(QPixmap::fromImage(QImage::fromData(png)));
    loader.setImage(&tile, target, "morentupian");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile.property("yl_placeholder").toString().isEmpty(); }, 5000));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    EXPECT_EQ(tile.pixmap().size(), c.label);
    EXPECT_TRUE(tile.grab().toImage() == reference.grab().toImage());
    EXPECT_EQ(server.requestsTo(target.path().toStdString()).size(), onDisk ? 0u : 1u);

    const QSize grown = c.label + QSize(17, 9);
    tile.resize(grown);
    reference.resize(grown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile.pixmap().size() == grown; }, 5000));
    EXPECT_TRUE(tile.grab().toImage() == reference.grab().toImage());

    // Another tile of the first size is given the picture from memory at once.
    QLabel again(&page);
    again.setScaledContents(true);
    again.resize(c.label);
    loader.setImage(&again, target, "morentupian");
    EXPECT_EQ(again.pixmap().size(), c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ImageLoaderStretch,
    testing::Combine(testing::Values(StretchCase{"banner", QSize(300, 120), false, QSize(150, 70)},
                                     StretchCase{"icon", QSize(90, 90), true, QSize(40, 40)},
                                     StretchCase{"small", QSize(20, 10), false, QSize(60, 30)},
                                     StretchCase{"exact", QSize(50, 30), true, QSize(50, 30)}),
                     testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "OnDisk" : "Fetched");
    });

// A label that paints its picture itself, or that a layout sizes by its picture, is given it whole.
TEST_F(ImageLoaderTest, LabelsThatDoNotSimplyStretchTheirPictureAreGivenItWhole) {
    class OwnPaint : public QLabel {};
    server.setReply("/img/whole.png", imageReply(pngOf(Qt::red, QSize(80, 40))));
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* laidOut = new QLabel;
    layout->addWidget(laidOut);
    QWidget page;
    OwnPaint own;
    own.setParent(&page);
    own.resize(20, 20);
    for (QLabel* label : {laidOut, static_cast<QLabel*>(&own)}) {
        label->setScaledContents(true);
        loader.setImage(label, url("/img/whole.png"), "morentupian");
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownColour(*label) == QColor(Qt::red); }, 5000));
        EXPECT_EQ(label->pixmap().size(), QSize(80, 40));
    }
}

TEST_F(ImageLoaderTest, LabelShowsOnlyThePictureOfItsLatestUrl) {
    server.setReply("/img/slow.png", imageReply(pngOf(Qt::red), 300));
    server.setReply("/img/fast.png", imageReply(pngOf(Qt::green)));
    QLabel label;
    auto gone = std::make_unique<QLabel>();
    loader.setImage(&label, url("/img/slow.png"), "morentupian");
    loader.setImage(gone.get(), url("/img/slow.png"), "morentupian");
    EXPECT_EQ(label.pixmap().toImage(), imageNamed("morentupian").toImage());

    loader.setImage(&label, url("/img/fast.png"), "morentupian");
    gone.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownColour(label) == QColor(Qt::green); }, 5000));

    // The slow picture arrives after the label moved on to the fast one.
    const auto slow = downloadAndWait(loader, url("/img/slow.png"));
    ASSERT_FALSE(slow->last.isNull());
    EXPECT_EQ(shownColour(label), QColor(Qt::green));

    // A picture already in memory shows at once.
    QLabel other;
    loader.setImage(&other, url("/img/slow.png"), "morentupian");
    EXPECT_EQ(shownColour(other), QColor(Qt::red));
}

struct FailedCase {
    const char* name;
    TestServer::Reply reply;
};

void PrintTo(const FailedCase& c, std::ostream* os) {
    *os << c.name;
}

TestServer::Reply status(int code) {
    TestServer::Reply reply;
    reply.status = code;
    reply.contentType = "text/plain";
    reply.body = "no";
    return reply;
}

class ImageLoaderFailed : public ImageLoaderTest, public testing::WithParamInterface<FailedCase> {};

TEST_P(ImageLoaderFailed, IsNotAskedForAgainUnlessRetryIsAsked) {
    server.setReply("/img/x.png", GetParam().reply);
    EXPECT_TRUE(downloadAndWait(loader, url("/img/x.png"))->last.isNull());
    EXPECT_TRUE(downloadAndWait(loader, url("/img/x.png"))->last.isNull());
    EXPECT_EQ(server.requestsTo("/img/x.png").size(), 1u);

    server.setReply("/img/x.png", imageReply(pngOf(Qt::yellow)));
    const auto retried = downloadAndWait(loader, url("/img/x.png"), {.retryFailed = true});
    EXPECT_EQ(server.requestsTo("/img/x.png").size(), 2u);
    ASSERT_FALSE(retried->last.isNull());
    EXPECT_EQ(retried->last.pixelColor(0, 0), QColor(Qt::yellow));
}

INSTANTIATE_TEST_SUITE_P(Replies, ImageLoaderFailed,
                         testing::Values(FailedCase{"notFound", status(404)},
                                         FailedCase{"serverError", status(500)},
                                         FailedCase{"notAPicture", imageReply("<html>not a picture</html>")}),
                         [](const auto& info) { return std::string(info.param.name); });

// The files a picture fetched from url left on disk beside itself: its renditions, one per size.
QStringList renditionFilesOf(const QUrl& url) {
    const QFileInfo picture(diskFileOf(url));
    return picture.absoluteDir().entryList({picture.fileName() + "-*"}, QDir::Files);
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs of the app, each with a loader of its own, showing one picture in a stretching tile: what a
// tile paints at a returning start, from the rendition the first run kept, against a tile given the
// whole picture.
class ImageLoaderKept : public ImageLoaderTest {
protected:
    // A run of the app with a loader of its own, and a tile of `size` on screen that it has shown the
    // picture at `target`.
    struct Run {
        ImageLoader loader;
        QWidget page;
        QLabel tile{&page};
        Run(const QUrl& target, QSize size) {
            page.resize(400, 200);
            tile.setScaledContents(true);
            tile.resize(size);
            loader.setImage(&tile, target, "morentupian");
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return tile.property("yl_placeholder").toString().isEmpty(); }, 5000));
            page.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
            EXPECT_EQ(tile.pixmap().size(), size);
        }
        QImage painted() { return tile.grab().toImage(); }
    };
    // What a tile of `size` paints once this run's loader has shown it the picture at `target`.
    QImage shownByNewRun(const QUrl& target, QSize size) { return Run(target, size).painted(); }
    // What a tile of `size` paints when given the whole picture `png` to stretch.
    static QImage stretchedByTheLabel(const QByteArray& png, QSize size) {
        QWidget page;
        page.resize(400, 200);
        QLabel reference(&page);
        reference.setScaledContents(true);
        reference.resize(size);
        reference.setPixmap(QPixmap::fromImage(QImage::fromData(png)));
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        return reference.grab().toImage();
    }
    static void markOld(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    static bool isOld(const QString& path) { return QFileInfo(path).lastModified().date().year() == 2020; }

    QString renditionOf(const QUrl& target) const {
        const QStringList files = renditionFilesOf(target);
        return files.size() == 1 ? QFileInfo(diskFileOf(target)).absolutePath() + "/" + files.first()
                                 : QString();
    }

    // A first run that showed an opaque picture served at `path` in a tile of `size`: what the tile
    // painted, and the rendition it kept, marked old so that a rendition made again shows.
    struct FirstDay {
        QUrl target;
        QImage painted;
        QString rendition;
    };
    FirstDay firstDay(const std::string& path, QSize size) {
        server.setReply(path, imageReply(drawnPng(QSize(300, 120), false)));
        FirstDay day{url(path), {}, {}};
        day.painted = shownByNewRun(day.target, size);
        day.rendition = renditionOf(day.target);
        if (!day.rendition.isEmpty())
            markOld(day.rendition);
        return day;
    }
};

class ImageLoaderKeptPicture : public ImageLoaderKept, public testing::WithParamInterface<bool> {};

// A tile of the size the first run showed is given the kept rendition, read back rather than made
// again, and paints exactly what it painted from the decoded picture; a tile of another size gets a
// rendition of its own.
TEST_P(ImageLoaderKeptPicture, ShowsTheKeptRenditionAsTheDecodedPictureShowedIt) {
    const bool transparent = GetParam();
    const QByteArray png = drawnPng(QSize(300, 120), transparent);
    server.setReply("/img/kept.png", imageReply(png));
    const QUrl target = url("/img/kept.png");
    const QSize size(150, 70);
    const QImage firstDay = shownByNewRun(target, size);
    EXPECT_TRUE(firstDay == stretchedByTheLabel(png, size));
    const QString rendition = renditionOf(target);
    ASSERT_FALSE(rendition.isEmpty());
    markOld(rendition);

    EXPECT_TRUE(shownByNewRun(target, size) == firstDay);
    EXPECT_TRUE(isOld(rendition)) << "read back, not made again";
    EXPECT_EQ(server.requestsTo("/img/kept.png").size(), 1u);

    const QSize other(90, 45);
    EXPECT_TRUE(shownByNewRun(target, other) == stretchedByTheLabel(png, other));
    EXPECT_EQ(renditionFilesOf(target).size(), 2u);
    EXPECT_TRUE(isOld(rendition));
    EXPECT_TRUE(shownByNewRun(target, other) == stretchedByTheLabel(png, other));
    EXPECT_EQ(server.requestsTo("/img/kept.png").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ImageLoaderKeptPicture, testing::Bool(),
                         [](const auto& info) { return info.param ? "Transparent" : "Opaque"; });

// A tile given a kept rendition holds its pixels whatever then becomes of the file: a picture fetched
// anew removes its renditions and another run writes them again, while the tile is still on screen.
TEST_F(ImageLoaderKept, ATileKeepsItsPictureWhenItsRenditionFileIsRemovedOrWrittenAgain) {
    const QSize size(150, 70);
    const FirstDay day = firstDay("/img/kept.png", size);
    const QString& rendition = day.rendition;
    ASSERT_FALSE(rendition.isEmpty());
    const QByteArray whole = contentsOf(rendition);

    Run run(day.target, size);
    ASSERT_TRUE(run.painted() == day.painted);
    ASSERT_TRUE(isOld(rendition)) << "given the kept rendition, not one made again";

    ASSERT_TRUE(QFile::remove(rendition));
    EXPECT_TRUE(run.painted() == day.painted);
    // Written again under the same name with other pixels, as a rename over it leaves it.
    const QByteArray other = whole.left(32) + QByteArray(whole.size() - 32, '\x40');
    QSaveFile again(rendition);
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write(other);
    ASSERT_TRUE(again.commit());
    EXPECT_TRUE(run.painted() == day.painted);
}

struct DamageCase {
    const char* name;
    std::function<QByteArray(QByteArray)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageLoaderDamagedRendition : public ImageLoaderKept, public testing::WithParamInterface<DamageCase> {};

// A rendition that does not read back whole is taken for missing: the picture is decoded again, the
// tile paints what it painted, and the rendition is written anew.
TEST_P(ImageLoaderDamagedRendition, FallsBackToThePictureAndIsWrittenAgain) {
    const QByteArray png = drawnPng(QSize(200, 200), false);
    server.setReply("/img/goods.png", imageReply(png));
    const QUrl target = url("/img/goods.png");
    const QSize size(100, 100);
    const QImage firstDay = shownByNewRun(target, size);
    const QString rendition = renditionOf(target);
    ASSERT_FALSE(rendition.isEmpty());
    const QByteArray whole = contentsOf(rendition);
    {
        QFile file(rendition);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(GetParam().damage(whole));
    }

    EXPECT_TRUE(shownByNewRun(target, size) == firstDay);
    EXPECT_EQ(contentsOf(rendition), whole);
    EXPECT_EQ(server.requestsTo("/img/goods.png").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, ImageLoaderDamagedRendition,
    testing::Values(DamageCase{"empty", [](QByteArray) { return QByteArray(); }},
                    DamageCase{"truncated", [](QByteArray b) { return b.left(b.size() - 100); }},
                    DamageCase{"headerOnly", [](QByteArray b) { return b.left(32); }},
                    DamageCase{"longer", [](QByteArray b) { return b + QByteArray(64, '\0'); }},
                    DamageCase{"otherMagic", [](QByteArray b) { return b.replace(0, 1, "X"); }},
                    DamageCase{"otherWidth", [](QByteArray b) { return b.replace(4, 1, "\x63"); }},
                    DamageCase{"unknownFormat", [](QByteArray b) { return b.replace(12, 1, "\x7f"); }},
                    DamageCase{"otherLineLength", [](QByteArray b) { return b.replace(16, 1, "\x01"); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefetchCase {
    const char* name;
    bool removePicture;
};

void PrintTo(const RefetchCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageLoaderRefetched : public ImageLoaderKept, public testing::WithParamInterface<RefetchCase> {};

// A picture whose file is gone or unreadable is fetched again: its tiles show what the host sends
// now, never a rendition of what it sent before, at any size.
TEST_P(ImageLoaderRefetched, IsNotShownFromAnOldRendition) {
    const QUrl target = url("/img/banner.png");
    server.setReply("/img/banner.png", imageReply(drawnPng(QSize(300, 120), false)));
    const QSize size(150, 70), other(120, 50);
    shownByNewRun(target, size);
    shownByNewRun(target, other);
    ASSERT_EQ(renditionFilesOf(target).size(), 2u);
    if (GetParam().removePicture) {
        ASSERT_TRUE(QFile::remove(diskFileOf(target)));
    } else {
        QFile file(diskFileOf(target));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture any more");
    }
    const QByteArray now = drawnPng(QSize(300, 120), true);
    server.setReply("/img/banner.png", imageReply(now));

    EXPECT_TRUE(shownByNewRun(target, size) == stretchedByTheLabel(now, size));
    EXPECT_EQ(server.requestsTo("/img/banner.png").size(), 2u);
    EXPECT_EQ(renditionFilesOf(target).size(), 1u) << "the other size's rendition went with its picture";
    EXPECT_TRUE(shownByNewRun(target, other) == stretchedByTheLabel(now, other));
    EXPECT_TRUE(shownByNewRun(target, size) == stretchedByTheLabel(now, size));
    EXPECT_EQ(server.requestsTo("/img/banner.png").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ImageLoaderRefetched,
                         testing::Values(RefetchCase{"removed", true}, RefetchCase{"unreadable", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class ImageLoaderOnARefusingDisk : public ImageLoaderTest, public testing::WithParamInterface<DiskRoom> {};

// A picture of a hundred bytes fetched again for a file that no longer reads as one, on a disk that
// refuses it wholly or past its first bytes: the picture is shown, and the file is left as it was
// rather than replaced by what reached the disk.
TEST_P(ImageLoaderOnARefusingDisk, ShowsThePictureAndLeavesThePreviousFile) {
    const QUrl target = url("/img/c.png");
    const QByteArray png = pngOf(Qt::green);
    ASSERT_LT(png.size(), 1024);
    server.setReply("/img/c.png", imageReply(png));
    QDir().mkpath(Paths::caches() + "/images");
    const QByteArray before = "not a picture any more";
    {
        QFile file(diskFileOf(target));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    std::shared_ptr<Downloads> record;
    {
        const DiskRefusesLargeFiles refusing(GetParam().bytes);
        record = downloadAndWait(loader, target);
    }
    ASSERT_FALSE(record->last.isNull());
    EXPECT_EQ(record->last.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(contentsOf(diskFileOf(target)), before);
    EXPECT_EQ(QDir(Paths::caches() + "/images").entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(diskFileOf(target)).fileName()});
}

INSTANTIATE_TEST_SUITE_P(Disks, ImageLoaderOnARefusingDisk,
                         testing::Values(DiskRoom{"Wholly", 0}, DiskRoom{"PartWay", 40}), diskRoomName);

// Counts how often each file of a folder is opened, as the system reports it: a picture decoded
// from its file opens it once.
class FileOpens {
public:
    explicit FileOpens(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        QDir().mkpath(folder);
        EXPECT_GE(m_fd, 0);
        EXPECT_GE(inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN), 0);
    }
    ~FileOpens() { close(m_fd); }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    int of(const QString& path) {
        alignas(inotify_event) char events[4096];
        ssize_t length = 0;
        while ((length = read(m_fd, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len)
                    ++m_counts[QFile::decodeName(event->name)];
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_counts.value(QFileInfo(path).fileName());
    }

private:
    int m_fd;
    QHash<QString, int> m_counts;
};

// A picture of one colour that takes `bytes` or a little more once decoded, as an opaque PNG decodes.
QSize pictureOfAbout(qsizetype bytes) {
    const int side = int(std::ceil(std::sqrt(double(bytes) / 4)));
    return {side, side};
}

struct BigPictureCase {
    const char* name;
    qsizetype bytes;
    bool onDisk;
};

void PrintTo(const BigPictureCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageLoaderBigPicture : public ImageLoaderTest, public testing::WithParamInterface<BigPictureCase> {
protected:
    // Once the decoding thread has done everything asked of it before: a picture kept on disk,
    // decoded there, comes back after whatever was decoding.
    void decodingDone() {
        const QUrl last = url("/img/last.png");
        QDir().mkpath(Paths::caches() + "/images");
        QFile file(diskFileOf(last));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngOf(Qt::gray));
        file.close();
        ASSERT_FALSE(downloadAndWait(loader, last)->last.isNull());
    }
};

// A picture too big for the memory cache, or taking most of it, was decoded again and again for
// the labels waiting for it, which it never reached. Every label waiting for it is shown it from
// one decoding, those given it whole share one pixmap of it, and the pictures already in memory
// stay there.
TEST_P(ImageLoaderBigPicture, IsDecodedOnceForEveryLabelWaitingAndPushesOutNoOtherPicture) {
    const BigPictureCase& c = GetParam();
    const QList<QColor> smallColours{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QList<QUrl> small;
    for (int i = 0; i < smallColours.size(); ++i) {
        small.append(url("/img/small" + std::to_string(i) + ".png"));
        server.setReply(small.last().path().toStdString(), pictureReply(smallColours[i], QSize(1000, 800)));
        ASSERT_FALSE(downloadAndWait(loader, small.last())->last.isNull());
    }

    const QUrl big = url(std::string("/img/big-") + c.name + ".png");
    const QSize size = pictureOfAbout(c.bytes);
    const TestServer::Reply reply = pictureReply(QColor(0, 90, 200), size);
    if (c.onDisk) {
        QFile file(diskFileOf(big));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(reply.body));
    } else {
        server.setReply(big.path().toStdString(), reply);
    }
    FileOpens opens(Paths::caches() + "/images");

    class OwnPaint : public QLabel {};
    QWidget page;
    page.resize(375, 667);
    QLabel whole(&page), tile(&page);
    OwnPaint own;
    own.setParent(&page);
    own.setScaledContents(true);
    own.resize(60, 60);
    tile.setScaledContents(true);
    tile.setGeometry(0, 100, 90, 60);
    for (QLabel* label : {&whole, static_cast<QLabel*>(&own), &tile})
        loader.setImage(label, big, "morentupian");
    const auto downloaded = start(loader, big);
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloaded->calls > 0; }, 20000));
    for (QLabel* label : {&whole, static_cast<QLabel*>(&own), &tile}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !showsPlaceholder(*label); }, 20000));
        EXPECT_EQ(shownColour(*label), QColor(0, 90, 200));
    }
    ASSERT_EQ(downloaded->last.size(), size);
    EXPECT_EQ(whole.pixmap().size(), size);
    EXPECT_EQ(whole.pixmap().cacheKey(), own.pixmap().cacheKey())
        << "one pixmap for the labels given it whole";

    decodingDone();
    EXPECT_EQ(opens.of(diskFileOf(big)), c.onDisk ? 1 : 0);
    EXPECT_EQ(server.requestsTo(big.path().toStdString()).size(), c.onDisk ? 0u : 1u);

    for (int i = 0; i < small.size(); ++i) {
        QLabel again;
        loader.setImage(&again, small[i], "morentupian");
        EXPECT_EQ(shownColour(again), smallColours[i]) << "still in memory: " << i;
    }
    EXPECT_EQ(opens.of(diskFileOf(small.first())), 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ImageLoaderBigPicture,
                         testing::Values(BigPictureCase{"aboveTheCacheFetched", 50 << 20, false},
                                         BigPictureCase{"aboveTheCacheOnDisk", 50 << 20, true},
                                         BigPictureCase{"mostOfTheCacheFetched", 40 << 20, false},
                                         BigPictureCase{"mostOfTheCacheOnDisk", 40 << 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The member centre's round avatar paints its whole picture over its size: a photo of 20
// megapixels is held at that size, and a label of another size is given it at its own.
TEST_F(ImageLoaderTest, ARoundAvatarIsGivenItsPictureAtItsSize) {
    const QUrl photo = url("/img/avatar.png");
    server.setReply(photo.path().toStdString(), pictureReply(QColor(200, 60, 40), QSize(5200, 3900)));
    QWidget page;
    page.resize(375, 667);
    RoundImageView avatar(35, &page);
    avatar.setGeometry(15, 15, 70, 70);
    loader.setImage(&avatar, photo, "loading");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !showsPlaceholder(avatar); }, 20000));
    EXPECT_EQ(shownColour(avatar), QColor(200, 60, 40));
    EXPECT_EQ(avatar.pixmap().size(), QSize(70, 70) * avatar.devicePixelRatio());

    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    avatar.resize(50, 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return avatar.pixmap().size() == QSize(50, 50); }, 20000));
    EXPECT_EQ(shownColour(avatar), QColor(200, 60, 40));
    EXPECT_EQ(server.requestsTo(photo.path().toStdString()).size(), 1u);
}

// Keeps one window from painting until let go, as a start whose first frame is not out yet: the
// window is neither exposed nor asked to update, so Qt paints nothing of it.
class HeldPaints : public QObject {
public:
    explicit HeldPaints(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~HeldPaints() override { qApp->removeEventFilter(this); }
    // Shown afresh, the window is exposed and paints its first frame.
    void letGo() {
        qApp->removeEventFilter(this);
        m_window->hide();
        m_window->show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ADD_FAILURE() << "a widget painted while the window was held";
        if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)
            return watched == m_window->windowHandle() || watched == m_window;
        return false;
    }

private:
    QWidget* m_window;
};

// A first screen that shows one picture, as the home tab shows its banners.
class PictureLaunch : public ApplicationDelegate {
public:
    PictureLaunch(ImageLoader& loader, QUrl url) : m_loader(loader), m_url(std::move(url)) {}
    bool didFinishLaunching() override {
        auto* screen = new ViewController;
        picture = new QLabel(screen->view());
        picture->setObjectName("picture");
        m_loader.setImage(picture, m_url, "morentupian");
        Application::sharedApplication().window()->setRootViewController(screen);
        return true;
    }
    bool openURL(const QUrl&) override { return false; }
    QPointer<QLabel> picture;

private:
    ImageLoader& m_loader;
    QUrl m_url;
};

// A launch's first frame shows the placeholders: no picture is looked up, on disk or at the image
// host, before that frame is out, and the pictures follow it. Without a launch nothing waits.
TEST_F(ImageLoaderTest, PicturesOfTheFirstScreenAreLookedUpOnlyOnceTheLaunchsFirstFrameIsOut) {
    server.setReply("/img/kept.png", imageReply(pngOf(Qt::red)));
    server.setReply("/img/new.png", imageReply(pngOf(Qt::blue)));
    ASSERT_FALSE(downloadAndWait(loader, url("/img/kept.png"))->last.isNull()) << "kept on disk";
    for (const char* path : {"/img/kept.png", "/img/new.png"}) {
        SCOPED_TRACE(path);
        ImageLoader nextRun;
        Application app;
        auto* launch = new PictureLaunch(nextRun, url(path));
        app.setDelegate(std::unique_ptr<ApplicationDelegate>(launch));
        HeldPaints held(app.window());
        app.launch();
        const std::size_t requests = server.requestsTo(path).size();
        ui_test::settle();
        QThreadPool::globalInstance()->waitForDone();
        ui_test::settle();
        EXPECT_EQ(launch->picture->pixmap().toImage(), imageNamed("morentupian").toImage());
        EXPECT_EQ(server.requestsTo(path).size(), requests);

        held.letGo();
        const QColor colour = QString(path) == "/img/kept.png" ? QColor(Qt::red) : QColor(Qt::blue);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownColour(*launch->picture) == colour; }, 5000));
    }

    // A launch whose window goes before it paints holds nothing after it.
    {
        Application app;
        app.setDelegate(std::make_unique<PictureLaunch>(loader, url("/img/none.png")));
        HeldPaints held(app.window());
        app.launch();
    }
    ImageLoader later;
    EXPECT_FALSE(downloadAndWait(later, url("/img/new.png"))->last.isNull());
}

// A first screen of two stretching tiles, as the home tab's banners and goods: one in sight, one below
// the window.
class TileLaunch : public ApplicationDelegate {
public:
    TileLaunch(ImageLoader& loader, QUrl url, QSize size)
        : m_loader(loader), m_url(std::move(url)), m_size(size) {}
    bool didFinishLaunching() override {
        auto* screen = new ViewController;
        for (QPointer<QLabel>* tile : {&inSight, &belowTheWindow}) {
            *tile = new QLabel(screen->view());
            (*tile)->setScaledContents(true);
            (*tile)->setGeometry(QRect(QPoint(10, tile == &inSight ? 10 : 2000), m_size));
            m_loader.setImage(*tile, m_url, "morentupian");
        }
        Application::sharedApplication().window()->setRootViewController(screen);
        return true;
    }
    bool openURL(const QUrl&) override { return false; }
    QPointer<QLabel> inSight;
    QPointer<QLabel> belowTheWindow;

private:
    ImageLoader& m_loader;
    QUrl m_url;
    QSize m_size;
};

// A launch's tile in sight whose rendition an earlier run kept is given it as it is shown, so that the
// first frame paints the picture; a tile out of sight still waits for that frame. Neither asks the
// image host, and the kept rendition is read, not made again.
TEST_F(ImageLoaderKept, ALaunchsTileInSightShowsItsKeptRenditionInTheFirstFrame) {
    const QSize size(150, 70);
    const FirstDay day = firstDay("/img/tile.png", size);
    ASSERT_FALSE(day.rendition.isEmpty());

    ImageLoader nextRun;
    Application app;
    auto* launch = new TileLaunch(nextRun, day.target, size);
    app.setDelegate(std::unique_ptr<ApplicationDelegate>(launch));
    HeldPaints held(app.window());
    app.launch();
    ui_test::settle();
    ASSERT_TRUE(launch->inSight && launch->belowTheWindow);
    EXPECT_FALSE(showsPlaceholder(*launch->inSight)) << "the picture, before the first frame";
    EXPECT_EQ(launch->inSight->pixmap().size(), size);
    EXPECT_TRUE(showsPlaceholder(*launch->belowTheWindow));

    held.letGo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !showsPlaceholder(*launch->belowTheWindow); }, 5000));
    EXPECT_TRUE(launch->inSight->grab().toImage() == day.painted);
    EXPECT_EQ(server.requestsTo("/img/tile.png").size(), 1u);
    EXPECT_TRUE(isOld(day.rendition)) << "read back, not made again";
}

} // namespace
