// The store tab's goods list, its own cells in the app's TableView, at 10 000 and 100 000 rows,
// against a plain QListView of the same texts: the first paint (built, filled, shown and painted
// once) and a full scroll from top to bottom, one frame per step as a quick fling moves. Times are
// CPU time of this thread, so that other programs on a busy machine do not count.
#include "Figures.h"
#include "OneCore.h"
#include "models/PFHotGoodsModel.h"
#include "platform/Paths.h"
#include "platform/TableView.h"
#include "platform/TableViewCell.h"
#include "platform/TableViewDataSource.h"
#include "shopping/FPProductDetailCell.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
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

// Goods as the store's list reply has them: every tenth a special offer, every seventh out of stock.
RecordList<PFHotGoodsModel> goods(int rows) {
    auto list = makeRecordList<PFHotGoodsModel>();
    for (int i = 0; i < rows; ++i) {
        list->append(Records::fromJSON<PFHotGoodsModel>(
            QJsonObject{{"id", i},
                        {"goodsId", 100000 + i},
                        {"goodsName", QStringLiteral("新鲜有机蔬菜礼盒 第%1号").arg(i)},
                        {"standard", QStringLiteral("500g/盒")},
                        {"goodsImgPath", QStringLiteral("/upload/goods/%1.jpg").arg(i % 50)},
                        {"goodsOutPrice", 19.9},
                        {"goodsInventory", i % 7 ? 120 : 0},
                        {"goodsProperty", i % 10 ? QJsonValue() : QJsonValue(QStringLiteral("1"))}}));
    }
    return list;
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

struct TextList {
    QStringListModel model;
    RowDelegate delegate;
    QListView view;

    explicit TextList(const QStringList& texts) : model(texts) {
        view.setItemDelegate(&delegate);
        view.setUniformItemSizes(true);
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

Figures tableScroll(const RecordList<PFHotGoodsModel>& list) {
    GoodsTable goods(list);
    return scrollFigures(goods.table, goods.table.maximumContentOffset().y(),
                         [&](int y) { goods.table.setContentOffset(QPoint(0, y)); });
}

Figures listViewScroll(const QStringList& texts) {
    TextList list(texts);
    QScrollBar* bar = list.view.verticalScrollBar();
    return scrollFigures(list.view, bar->maximum(), [&](int y) { bar->setValue(y); });
}

void print(const char* name, const Figures& f) {
    std::printf(
        "  %-10s first paint %7.2f ms   scroll frames %5d: median %5.2f ms, p99 %5.2f ms, max %5.2f ms "
        "(at %d px)\n",
        name, f.firstPaintMs, f.frames, f.frameMedianMs, f.frameP99Ms, f.frameMaxMs, f.slowestAt);
}

// Both lists at `rows` rows: the first paints, then a scroll of each.
void compare(int rows) {
    const auto list = goods(rows);
    const QStringList texts = listTexts(list);
    // The first paints alternate, so that a spell in which the machine runs slower falls on both.
    std::vector<double> listPaints, tablePaints;
    for (int i = 0; i < kRepeats; ++i) {
        // Up to the painted frame: tearing the view down again is not part of it, and costs the
        // table's cells more than the list's one widget.
        std::optional<TextList> textList;
        listPaints.push_back(timed([&] { textList.emplace(texts); }));
        textList.reset();
        turnEventLoop();
        std::optional<GoodsTable> goodsTable;
        tablePaints.push_back(timed([&] { goodsTable.emplace(list); }));
        goodsTable.reset();
        turnEventLoop();
    }
    Figures listView = listViewScroll(texts);
    listView.firstPaintMs = median(listPaints);
    Figures table = tableScroll(list);
    table.firstPaintMs = median(tablePaints);
    std::printf("%d goods rows, 375 x 667, CPU time of the painting thread (median of %d first paints)\n",
                rows, kRepeats);
    print("QListView", listView);
    print("TableView", table);
    const std::string at = std::to_string(rows / 1000) + " 000 rows";
    figure(("lists " + at + ": first paint TableView / QListView").c_str(),
           table.firstPaintMs / listView.firstPaintMs, "x", "<= 1.2");
    figure(("lists " + at + ": slowest scroll frame").c_str(), table.frameMaxMs, "ms",
           rows > 10000 ? "<= 8" : "<= 4");
    figure(("lists " + at + ": scroll frame p99").c_str(), table.frameP99Ms, "ms");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    stayOnOneCore();
    // An empty cart and no image prefix yet: the cells show their placeholders, as the store tab
    // does until its pictures come.
    QTemporaryDir root;
    Paths::setRoot(root.path());
    compare(10000);
    compare(100000);
    return 0;
}
