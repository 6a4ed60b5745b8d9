// A 10 000-row TableView of goods cells against a plain QListView of the same texts: the first
// paint (built, filled, shown and painted once) and a full scroll from top to bottom, one frame
// per step as a quick fling moves. Times are CPU time of this thread, so that other programs on a
// busy machine do not count; the ratio is printed last.
#include "OneCore.h"
#include "models/PFHotGoodsModel.h"
#include "platform/TableView.h"
#include "platform/TableViewCell.h"
#include "platform/TableViewDataSource.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kRowHeight = 90;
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

// One frame: the whole window painted, as the screen would show it.
void paintFrame(QWidget& top) {
    static QImage frame(375, 667, QImage::Format_ARGB32_Premultiplied);
    top.render(&frame);
}

// A row of a goods list: picture, name, size and price.
class GoodsCell : public TableViewCell {
public:
    explicit GoodsCell(const QString& identifier) : TableViewCell(identifier) {
        m_picture = new QLabel(this);
        m_picture->setGeometry(12, 10, 70, 70);
        m_picture->setStyleSheet("background: #f2f2f2");
        m_name = new QLabel(this);
        m_name->setGeometry(94, 10, 260, 20);
        m_standard = new QLabel(this);
        m_standard->setGeometry(94, 34, 260, 18);
        m_price = new QLabel(this);
        m_price->setGeometry(94, 60, 120, 20);
        m_price->setStyleSheet("color: #ff5a00");
    }

    void show(const PFHotGoodsModel& goods) {
        m_name->setText(goods.goodsName);
        m_standard->setText(goods.standard);
        m_price->setText(QStringLiteral("¥") + goods.goodsOutPrice);
    }

private:
    QLabel* m_picture;
    QLabel* m_name;
    QLabel* m_standard;
    QLabel* m_price;
};

class GoodsSource : public TableViewDataSource {
public:
    explicit GoodsSource(const RecordList<PFHotGoodsModel>& goods) : m_goods(goods) {}
    int numberOfRows(TableView&, int) override { return int(m_goods->size()); }
    TableViewCell* cellForRow(TableView& table, const IndexPath& indexPath) override {
        auto* cell = static_cast<GoodsCell*>(table.dequeueReusableCell(QStringLiteral("goods")));
        cell->show(*m_goods->at(indexPath.row));
        return cell;
    }

private:
    RecordList<PFHotGoodsModel> m_goods;
};

RecordList<PFHotGoodsModel> goods() {
    auto list = makeRecordList<PFHotGoodsModel>();
    for (int i = 0; i < kRows; ++i) {
        list->append(Records::fromJSON<PFHotGoodsModel>(
            QJsonObject{{"id", i},
                        {"goodsName", QStringLiteral("新鲜有机蔬菜礼盒 第%1号").arg(i)},
                        {"standard", QStringLiteral("500g/盒")},
                        {"goodsOutPrice", 19.9}}));
    }
    return list;
}

struct Figures {
    double firstPaintMs;
    double frameMedianMs;
    double frameP99Ms;
    double frameMaxMs;
    int frames;
};

// Frames of a full scroll: each moves the view one step and repaints it.
Figures scrollFigures(QWidget& top, int maximum, const std::function<void(int)>& moveTo) {
    std::vector<double> frames;
    for (int y = 0; y <= maximum; y += kFlingStep) {
        frames.push_back(timed([&] {
            moveTo(y);
            paintFrame(top);
        }));
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    return {0, sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sorted.back(),
            int(frames.size())};
}

// Each view built, filled, shown and painted once: what a first paint is.
struct GoodsTable {
    GoodsSource source;
    TableView table;

    explicit GoodsTable(const RecordList<PFHotGoodsModel>& list) : source(list) {
        table.setRowHeight(kRowHeight);
        table.registerCell(QStringLiteral("goods"), [] { return new GoodsCell(QStringLiteral("goods")); });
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
        "  %-10s first paint %7.2f ms   scroll frames %5d: median %5.2f ms, p99 %5.2f ms, max %5.2f ms\n",
        name, f.firstPaintMs, f.frames, f.frameMedianMs, f.frameP99Ms, f.frameMaxMs);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    stayOnOneCore();
    const auto list = goods();
    const QStringList texts = listTexts(list);
    // The first paints alternate, so that a spell in which the machine runs slower falls on both.
    std::vector<double> listPaints, tablePaints;
    for (int i = 0; i < kRepeats; ++i) {
        listPaints.push_back(timed([&] { TextList view(texts); }));
        tablePaints.push_back(timed([&] { GoodsTable view(list); }));
    }
    Figures listView = listViewScroll(texts);
    listView.firstPaintMs = median(listPaints);
    Figures table = tableScroll(list);
    table.firstPaintMs = median(tablePaints);
    std::printf("%d goods rows, 375 x 667, CPU time of the painting thread (median of %d first paints)\n",
                kRows, kRepeats);
    print("QListView", listView);
    print("TableView", table);
    std::printf("RESULT lists: first paint TableView/QListView %.2fx (goal <= 2x); TableView scroll "
                "frame max %.2f ms, p99 %.2f ms (goal: every frame <= 8 ms)\n",
                table.firstPaintMs / listView.firstPaintMs, table.frameMaxMs, table.frameP99Ms);
    return 0;
}
