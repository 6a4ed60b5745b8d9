// The store tab's goods list, its own cells in the app's TableView, at 10 000 and 100 000 rows,
// with the goods' pictures, against a QListView of the same texts showing the same pictures as icons:
// the first paint (built, filled, shown and painted once) and a full scroll from top to bottom, one
// frame per step as a quick fling moves. The first paint at 1 000 rows is printed beside them: the
// list lays out every row before its first paint and the table only those in sight, so at 10 000
// rows and more the ratio says how long the list is rather than how fast the cells are. The cells get
// their pictures through the app's image loader from the files it keeps, as a returning customer's
// store tab does; the first paints and the scroll come once the loader holds them in memory, as the
// list's own yardstick holds its icons. Times are CPU time of this thread, so that other programs on a
// busy machine do not count.
#include "Figures.h"
#include "OneCore.h"
#include "core/UserDefaultsKeys.h"
#include "models/PFHotGoodsModel.h"
#include "platform/Paths.h"
#include "platform/TableView.h"
#include "platform/TableViewCell.h"
#include "platform/TableViewDataSource.h"
#include "platform/UserDefaults.h"
#include "shopping/FPProductDetailCell.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRowHeight = 90;  // the store tab's goods rows
constexpr int kFlingStep = 120; // pixels per frame: 7200 px/s at 60 frames a second
constexpr int kRepeats = 9;
constexpr int kPictures = 50;      // goods i shows picture i % 50
constexpr int kPictureSide = 200;  // as the image host serves a goods picture
const QSize kShownPicture(70, 70); // the cell's picture, and the list's icons
// Never asked: every picture is on disk. Were one missing, the loopback refuses it at once.
const QString kImagePrefix = QStringLiteral("http://127.0.0.1:1/image/");

double cpuMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double timed(const std::function<void()>& work) {
    const double start = cpuMs();
    work();
    return cpuMs() - start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Rows of the goods cells' height, so both lists scroll the same distance.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }
};

// What the event loop does between two frames: every posted event handled, the widgets deleted later
// deleted. Without it the queue only grows over a run, and each event posted, each search for one
// to merge with and each widget destroyed walks all of it.
void turnEventLoop() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One frame: the whole window painted, as the screen would show it.
void paintFrame(QWidget& top) {
    static QImage frame(375, 667, QImage::Format_ARGB32_Premultiplied);
    top.render(&frame);
}

// The store tab's goods list: its own cell, filled as the store tab fills it (picture, name, size,
// price, special-offer tag and the count buttons with the cart's count).
class GoodsSource : public TableViewDataSource {
public:
    explicit GoodsSource(const RecordList<PFHotGoodsModel>& goods) : m_goods(goods) {}
    int numberOfRows(TableView&, int) override { return int(m_goods->size()); }
    TableViewCell* cellForRow(TableView& table, const IndexPath& indexPath) override {
        auto* cell = static_cast<FPProductDetailCell*>(
            table.dequeueReusableCell(FPProductDetailCell::kReuseIdentifier));
        cell->setIndexPath(indexPath);
        cell->fillCellWithModel(*m_goods->at(indexPath.row));
        return cell;
    }

private:
    RecordList<PFHotGoodsModel> m_goods;
};

QString picturePath(int i) {
    return QStringLiteral("goods/%1.png").arg(i % kPictures);
}

// Goods as the store's list reply has them: every tenth a special offer, every seventh out of stock.
RecordList<PFHotGoodsModel> goods(int rows) {
    auto list = makeRecordList<PFHotGoodsModel>();
    for (int i = 0; i < rows; ++i) {
        list->append(Records::fromJSON<PFHotGoodsModel>(
            QJsonObject{{"id", i},
                        {"goodsId", 100000 + i},
                        {"goodsName", QStringLiteral("新鲜有机蔬菜礼盒 第%1号").arg(i)},
                        {"standard", QStringLiteral("500g/盒")},
                        {"goodsImgPath", picturePath(i)},
                        {"goodsOutPrice", 19.9},
                        {"goodsInventory", i % 7 ? 120 : 0},
                        {"goodsProperty", i % 10 ? QJsonValue() : QJsonValue(QStringLiteral("1"))}}));
    }
    return list;
}

// A goods picture as the image host draws it: a colour of its own and a lighter disc.
QImage picture(int i) {
    const QColor base = QColor::fromHsv(i * 360 / kPictures, 120, 220);
    QImage image(kPictureSide, kPictureSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(base);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(base.lighter(130));
    const int side = kPictureSide * 2 / 3;
    painter.drawEllipse(QRect((kPictureSide - side) / 2, (kPictureSide - side) / 2, side, side));
    return image;
}

// The pictures, as PNGs, where the image loader keeps what it fetched (a file under the caches named
// by the SHA-1 of the URL, holding the bytes the host sent), as a returning customer has them; the
// list's yardstick gets the same pictures as icons of the cell's picture size, stretched as the
// loader stretches them for the cell.
QList<QIcon> placePictures() {
    QDir folder(Paths::caches() + QStringLiteral("/images"));
    folder.mkpath(QStringLiteral("."));
    QList<QIcon> icons;
    for (int i = 0; i < kPictures; ++i) {
        const QImage image = picture(i);
        const QString key = QUrl(kImagePrefix + picturePath(i)).toString(QUrl::FullyEncoded);
        const QByteArray name = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
        if (!image.save(folder.filePath(QString::fromLatin1(name)), "PNG"))
            qFatal("the pictures cannot be placed");
        icons << QIcon(
            QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32)
                                   .scaled(kShownPicture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    return icons;
}

struct Figures {
    double firstPaintMs;
    double frameMedianMs;
    double frameP99Ms;
    double frameMaxMs;
    int frames;
    int slowestAt; // the content offset the slowest frame scrolled to
};

// Frames of a full scroll: each moves the view one step and repaints it.
// A long list is flung through at its top, its middle and its end, 10 000 rows' worth in all: a frame
// costs the same wherever it is, and a full fling through 100 000 rows would take minutes.
Figures scrollFigures(QWidget& top, int maximum, const std::function<void(int)>& moveTo) {
    constexpr int kSpan = 10000 * kRowHeight;
    std::vector<std::pair<int, int>> spans;
    if (maximum <= kSpan)
        spans = {{0, maximum}};
    else
        spans = {{0, kSpan / 3}, {maximum / 2, maximum / 2 + kSpan / 3}, {maximum - kSpan / 3, maximum}};
    std::vector<double> frames;
    std::vector<int> offsets;
    for (const auto& [from, to] : spans) {
        for (int y = from; y <= to; y += kFlingStep) {
            offsets.push_back(y);
            frames.push_back(timed([&] {
                moveTo(y);
                paintFrame(top);
                // What the frame's cells queued (a picture's answer, a relayout) runs before the
                // next frame.
                turnEventLoop();
            }));
        }
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const auto slowest = std::max_element(frames.begin(), frames.end()) - frames.begin();
    return {0,
            sorted[sorted.size() / 2],
            sorted[sorted.size() * 99 / 100],
            sorted.back(),
            int(frames.size()),
            offsets[slowest]};
}

// Each view built, filled, shown and painted once: what a first paint is.
struct GoodsTable {
    GoodsSource source;
    TableView table;

    explicit GoodsTable(const RecordList<PFHotGoodsModel>& list) : source(list) {
        table.setRowHeight(FPProductDetailCell::kHeight);
        table.registerCell(FPProductDetailCell::kReuseIdentifier, [] { return new FPProductDetailCell; });
        table.setDataSource(&source);
        table.resize(375, 667);
        table.show();
        paintFrame(table);
    }
};

// The list's yardstick: each goods' texts and its picture as an icon, held ready, as the image
// loader holds the cells' pictures.
class GoodsIcons : public QAbstractListModel {
public:
    GoodsIcons(const QStringList& texts, const QList<QIcon>& icons) : m_texts(texts), m_icons(icons) {}
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(m_texts.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole)
            return m_texts.at(index.row());
        if (role == Qt::DecorationRole)
            return m_icons.at(index.row() % kPictures);
        return {};
    }

private:
    QStringList m_texts;
    QList<QIcon> m_icons;
};

struct IconList {
    GoodsIcons model;
    RowDelegate delegate;
    QListView view;

    IconList(const QStringList& texts, const QList<QIcon>& icons) : model(texts, icons) {
        view.setItemDelegate(&delegate);
        view.setUniformItemSizes(true);
        view.setIconSize(kShownPicture);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setModel(&model);
        view.resize(375, 667);
        view.show();
        paintFrame(view);
    }
};

QStringList listTexts(const RecordList<PFHotGoodsModel>& list) {
    QStringList texts;
    for (const auto& g : *list)
        texts << g->goodsName + "\n" + g->standard + "\n¥" + g->goodsOutPrice;
    return texts;
}

// Whether every row in sight shows its picture rather than the placeholder it shows while the
// image loader reads the picture (the loader marks a label that shows a placeholder).
bool picturesShown(const TableView& table) {
    for (const QLabel* label : table.findChildren<QLabel*>(QStringLiteral("productImageView"))) {
        if (label->isVisibleTo(&table) && label->property("yl_placeholder").isValid())
            return false;
    }
    return true;
}

// Every picture read once through the image loader, as the store tab shows them when a customer
// has scrolled through its goods: the first paints and scrolls measured afterwards find them in
// the loader's memory.
void loadPictures(const RecordList<PFHotGoodsModel>& list) {
    GoodsTable goods(list);
    const int rowsInSight = 667 / kRowHeight;
    for (int row = 0; row < kPictures + rowsInSight; row += rowsInSight) {
        goods.table.setContentOffset(QPoint(0, row * kRowHeight));
        paintFrame(goods.table);
        const QDeadlineTimer deadline(20000);
        while (!picturesShown(goods.table)) {
            if (deadline.hasExpired())
                qFatal("the image loader did not show the goods' pictures");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
}

Figures tableScroll(const RecordList<PFHotGoodsModel>& list) {
    GoodsTable goods(list);
    return scrollFigures(goods.table, goods.table.maximumContentOffset().y(),
                         [&](int y) { goods.table.setContentOffset(QPoint(0, y)); });
}

Figures listViewScroll(const QStringList& texts, const QList<QIcon>& icons) {
    IconList list(texts, icons);
    QScrollBar* bar = list.view.verticalScrollBar();
    return scrollFigures(list.view, bar->maximum(), [&](int y) { bar->setValue(y); });
}

void print(const char* name, const Figures& f) {
    std::printf(
        "  %-10s first paint %7.2f ms   scroll frames %5d: median %5.2f ms, p99 %5.2f ms, max %5.2f ms "
        "(at %d px)\n",
        name, f.firstPaintMs, f.frames, f.frameMedianMs, f.frameP99Ms, f.frameMaxMs, f.slowestAt);
}

// Both lists at `rows` rows, with their pictures: the first paints, then, when asked, a scroll of each.
enum class Scroll { No, Yes };

void compare(int rows, const QList<QIcon>& icons, Scroll scroll) {
    const auto list = goods(rows);
    const QStringList texts = listTexts(list);
    loadPictures(list);
    // The first paints alternate, so that a spell in which the machine runs slower falls on both.
    std::vector<double> listPaints, tablePaints;
    for (int i = 0; i < kRepeats; ++i) {
        // Up to the painted frame: tearing the view down again is not part of it, and costs the
        // table's cells more than the list's one widget.
        std::optional<IconList> iconList;
        listPaints.push_back(timed([&] { iconList.emplace(texts, icons); }));
        iconList.reset();
        turnEventLoop();
        std::optional<GoodsTable> goodsTable;
        tablePaints.push_back(timed([&] { goodsTable.emplace(list); }));
        // What was timed must be the goods with their pictures, not with the placeholders.
        if (!picturesShown(goodsTable->table))
            qFatal("the first paint showed placeholders");
        goodsTable.reset();
        turnEventLoop();
    }
    const std::string at = std::to_string(rows / 1000) + " 000 rows";
    const double listFirstPaint = median(listPaints), tableFirstPaint = median(tablePaints);
    std::printf("%d goods rows with pictures, 375 x 667, CPU time of the painting thread (median of %d first "
                "paints)\n",
                rows, kRepeats);
    if (scroll == Scroll::No) {
        std::printf("  %-10s first paint %7.2f ms\n  %-10s first paint %7.2f ms\n", "QListView",
                    listFirstPaint, "TableView", tableFirstPaint);
        figure(("lists " + at + ": first paint with pictures, TableView / QListView with icons").c_str(),
               tableFirstPaint / listFirstPaint, "x");
        return;
    }
    Figures listView = listViewScroll(texts, icons);
    listView.firstPaintMs = listFirstPaint;
    Figures table = tableScroll(list);
    table.firstPaintMs = tableFirstPaint;
    print("QListView", listView);
    print("TableView", table);
    std::printf("  slowest scroll frame: TableView %.2f ms, QListView %.2f ms in the same round\n",
                table.frameMaxMs, listView.frameMaxMs);
    figure(("lists " + at + ": first paint with pictures, TableView / QListView with icons").c_str(),
           table.firstPaintMs / listView.firstPaintMs, "x", "<= 1.2");
    figure(("lists " + at + ": scroll frame p99").c_str(), table.frameP99Ms, "ms", "<= 2");
    // How fast the machine ran the round's frames: the yardstick's under the same load.
    figure(("lists " + at + ": scroll frame p99 of QListView, same rounds").c_str(), listView.frameP99Ms,
           "ms");
    figure(("lists " + at + ": scroll frame median").c_str(), table.frameMedianMs, "ms");
    // The slowest frame is the machine's as much as the view's: shown beside the yardstick's own
    // slowest of the same round, with no goal.
    figure(("lists " + at + ": slowest scroll frame").c_str(), table.frameMaxMs, "ms");
    figure(("lists " + at + ": slowest scroll frame of QListView, same rounds").c_str(), listView.frameMaxMs,
           "ms");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    stayOnOneCore();
    // An empty cart, the image host's prefix set and the goods' pictures on disk.
    QTemporaryDir root;
    Paths::setRoot(root.path());
    UserDefaults::standardUserDefaults().setString(kVLImagePrefix, kImagePrefix);
    const QList<QIcon> icons = placePictures();
    compare(1000, icons, Scroll::No);
    compare(10000, icons, Scroll::Yes);
    compare(100000, icons, Scroll::Yes);
    return 0;
}
