// What a scroll view shows as its content moves (a scroll, the refresh header opening and closing):
// the pixels it moves rather than paints again are those a full paint at the new offset gives, only
// what comes into view is painted, and a tap after the move lands on the widget drawn under it.
// "The screen" is the window's backing store as the offscreen platform keeps it.
#include "Gestures.h"
#include "platform/Animation.h"
#include "platform/CollectionView.h"
#include "platform/CollectionViewDataSource.h"
#include "platform/RefreshHeader.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "platform/TableViewDataSource.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVariantAnimation>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kBarHeight = 44;

// The screen once every paint that is due has been done.
QImage onScreen(QWidget& window) {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The screen with the whole window painted afresh.
QImage paintedAfresh(QWidget& window) {
    window.repaint();
    return onScreen(window);
}

// Where the screen first differs from a fresh paint, for a failure's message.
QString firstDifference(const QImage& shown, const QImage& afresh) {
    if (shown.size() != afresh.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != afresh.pixel(x, y))
                return QStringLiteral("at (%1, %2): %3 shown, %4 painted afresh")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(shown.pixel(x, y)).name(), QColor(afresh.pixel(x, y)).name());
    return {};
}

// Every pixel of a window that its widgets are asked to paint, in the window's coordinates.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == m_window)
            painted +=
                static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(m_window, QPoint()));
        return false;
    }

private:
    QWidget* m_window;
};

QPixmap gradient(QSize size) {
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient shade(0, 0, size.width(), size.height());
    shade.setColorAt(0, QColor("#1a9ef2"));
    shade.setColorAt(0.5, QColor("#ff7b00"));
    shade.setColorAt(1, QColor("#2bb24c"));
    painter.fillRect(pixmap.rect(), shade);
    return pixmap;
}

QLabel* colouredBlock(QWidget* parent, QRect at, const QString& text, QColor colour) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    label->setAlignment(Qt::AlignCenter);
    if (colour.isValid()) {
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, colour);
        label->setPalette(palette);
    }
    if (parent)
        label->show();
    return label;
}

class PagedRows : public TableViewDataSource {
public:
    std::vector<int> tappedRows;

    int numberOfSections(TableView&) override { return 2; }
    int numberOfRows(TableView&, int section) override { return section == 0 ? rows : 30; }
    int heightForRow(TableView&, const IndexPath& path) override { return path.row % 3 == 0 ? 80 : 56; }
    int heightForHeader(TableView&, int) override { return 30; }
    QWidget* viewForHeader(TableView&, int section) override {
        return colouredBlock(nullptr, {}, QStringLiteral("分区 %1").arg(section), QColor("#ffe4b5"));
    }
    TableViewCell* cellForRow(TableView& table, const IndexPath& path) override {
        auto* cell = table.dequeueReusableCell(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("row"));
            auto* name = new QLabel(cell);
            name->setObjectName(QStringLiteral("name"));
            name->setGeometry(12, 8, 200, 24);
            auto* add = new QPushButton(QStringLiteral("加入"), cell);
            add->setObjectName(QStringLiteral("add"));
            add->setGeometry(290, 10, 70, 30);
            QObject::connect(add, &QPushButton::clicked, add,
                             [this, add] { tappedRows.push_back(add->property("row").toInt()); });
        }
        cell->findChild<QLabel*>(QStringLiteral("name"))
            ->setText(QStringLiteral("第 %1 组 第 %2 行").arg(path.section).arg(path.row));
        cell->findChild<QPushButton*>(QStringLiteral("add"))
            ->setProperty("row", path.section * 1000 + path.row);
        return cell;
    }
    int rows = 0; // of the first section
};

class PagedTiles : public CollectionViewDataSource {
public:
    int numberOfItems(CollectionView&, int) override { return 80; }
    CollectionViewCell* cellForItem(CollectionView& grid, const IndexPath& path) override {
        auto* cell = grid.dequeueReusableCell(QStringLiteral("tile"));
        if (!cell) {
            cell = new CollectionViewCell(QStringLiteral("tile"));
            colouredBlock(cell, {0, 0, 170, 120}, {}, Qt::white)->setObjectName(QStringLiteral("tile"));
        }
        auto* tile = cell->findChild<QLabel*>(QStringLiteral("tile"));
        tile->setText(QStringLiteral("商品 %1").arg(path.row));
        QPalette palette = tile->palette();
        palette.setColor(QPalette::Window, QColor::fromHsv(path.row * 37 % 360, 60, 250));
        tile->setPalette(palette);
        return cell;
    }
};

// A phone-sized window with a bar above a scroll view, as the app's screens are.
struct Scene {
    QWidget window;
    ScrollView* view = nullptr;
    std::vector<QPushButton*> buttons; // on a page, from the top down
    ScrollView* strip = nullptr;       // across a page
    std::unique_ptr<PagedRows> rows;
    std::unique_ptr<PagedTiles> tiles;
    RefreshHeader* header = new RefreshHeader;

    Scene() {
        window.resize(375, 667);
        colouredBlock(&window, {0, 0, 375, kBarHeight}, QStringLiteral("首页"), QColor("#232730"));
    }
    void place(ScrollView* scrollView) {
        view = scrollView;
        view->setGeometry(0, kBarHeight, 375, 667 - kBarHeight);
        view->setRefreshHeader(header);
    }
    // The home tab's kind of page: blocks, texts and buttons, a strip across it.
    void fillPage(QColor background) {
        place(new ScrollView(&window));
        view->setBackgroundColor(background);
        view->setContentSize({375, 2000});
        QWidget* content = view->contentView();
        colouredBlock(content, {0, 0, 375, 150}, {}, {})->setPixmap(gradient({375, 150}));
        for (int i = 0; i < 12; ++i) {
            const int top = 160 + i * 150;
            colouredBlock(content, {10, top, 355, 140}, QStringLiteral("第 %1 块 悦邻到家").arg(i),
                          i % 2 ? QColor(Qt::white) : QColor());
            auto* button = new QPushButton(QStringLiteral("按钮 %1").arg(i), content);
            button->setGeometry(120, top + 90, 130, 36);
            button->show();
            buttons.push_back(button);
        }
        strip = new ScrollView(content);
        strip->setBackgroundColor(Qt::white);
        strip->setGeometry(0, 615, 375, 75);
        strip->setContentSize({1000, 75});
        for (int i = 0; i < 10; ++i)
            colouredBlock(strip->contentView(), {i * 100 + 5, 5, 90, 65}, QStringLiteral("分类 %1").arg(i),
                          QColor::fromHsv(i * 36, 80, 240));
        strip->setContentOffset({130, 0});
        strip->show();
    }
    // Rows of two sections, the first `firstSectionRows` long, with buttons in them.
    TableView* fillTable(int firstSectionRows) {
        auto* table = new TableView(&window);
        place(table);
        rows = std::make_unique<PagedRows>();
        rows->rows = firstSectionRows;
        table->setDataSource(rows.get());
        return table;
    }
    // Something that is not flat behind a scroll view that shows it.
    void putBackdrop() {
        colouredBlock(&window, {0, kBarHeight, 375, 667 - kBarHeight}, {}, {})
            ->setPixmap(gradient({375, 623}));
    }
};

struct SceneCase {
    const char* name;
    std::function<void(Scene&)> build;
    // Whether a move may leave drawn pixels where they are: an opaque view that nothing covers.
    bool movesPixels;
};

const SceneCase kScenes[] = {
    {"page", [](Scene& s) { s.fillPage(QColor("#eff4f7")); }, true},
    {"pageWithInsets",
     [](Scene& s) {
         s.fillPage(QColor("#eff4f7"));
         s.view->setContentInset(QMargins(0, 30, 0, 20));
     },
     true},
    {"clearPageOverAPicture",
     [](Scene& s) {
         s.putBackdrop();
         s.fillPage(Qt::transparent);
     },
     false},
    {"halfClearPageOverAPicture",
     [](Scene& s) {
         s.putBackdrop();
         s.fillPage(QColor(255, 255, 255, 128));
     },
     false},
    {"table", [](Scene& s) { s.fillTable(40); }, true},
    {"tableWithBackgroundView",
     [](Scene& s) {
         TableView* table = s.fillTable(3);
         auto* empty = colouredBlock(nullptr, {}, QStringLiteral("暂无数据"), {});
         empty->setPixmap(gradient({375, 623}));
         table->setBackgroundView(empty);
     },
     false},
    {"grid",
     [](Scene& s) {
         auto* grid = new CollectionView(&s.window);
         s.place(grid);
         grid->setBackgroundColor(QColor("#eff4f7"));
         grid->setItemSize({170, 120});
         grid->setMinimumLineSpacing(10);
         grid->setSectionInset(QMargins(10, 10, 10, 10));
         s.tiles = std::make_unique<PagedTiles>();
         grid->setDataSource(s.tiles.get());
     },
     true},
};

// Small steps both ways, steps longer than the view, past the top and back.
const int kMoves[] = {3, 40, 37, 300, 290, 1100, 1090, 200, -30, 0};

class ScrollViewPainting : public testing::TestWithParam<SceneCase> {
protected:
    void SetUp() override {
        GetParam().build(scene);
        scene.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));
        onScreen(scene.window);
    }
    void TearDown() override { Animation::setDurationScale(0); }

    // What of `view` a move by `moved` brings into view, in the window's coordinates: the rest of
    // its viewport shows pixels that were already there.
    QRegion comingIntoView(ScrollView* view, QPoint moved) const {
        const QRect viewport(view->viewport()->mapTo(&scene.window, QPoint()), view->viewport()->size());
        return QRegion(viewport) - QRegion(viewport.translated(moved));
    }

    // Moves the content of `view`, checks that the screen shows what a fresh paint shows and, where
    // the pixels may be moved, that nothing was painted beyond what came into view (a press that
    // highlights a row paints it, so a drag only looks at the screen).
    void expectMoveShowsAFreshPaint(ScrollView* view, const std::function<void()>& move, const QString& what,
                                    bool onlyMoves = true) {
        const QPoint before = view->contentOffset();
        PaintRecorder recorder(&scene.window);
        move();
        const QImage shown = onScreen(scene.window);
        const QPoint moved = before - view->contentOffset();
        const QRegion extra = recorder.painted - comingIntoView(view, moved);
        if (GetParam().movesPixels && onlyMoves) {
            EXPECT_TRUE(extra.isEmpty())
                << what.toStdString() << ": painted " << extra.boundingRect().width() << " x "
                << extra.boundingRect().height() << " at (" << extra.boundingRect().x() << ", "
                << extra.boundingRect().y() << ") beyond the " << std::abs(moved.y()) << " rows and "
                << std::abs(moved.x()) << " columns that came into view";
        }
        const QImage afresh = paintedAfresh(scene.window);
        EXPECT_TRUE(shown == afresh) << what.toStdString() << ": "
                                     << firstDifference(shown, afresh).toStdString();
    }

    Scene scene;
};

TEST_P(ScrollViewPainting, EachMoveShowsWhatAFreshPaintShowsAndPaintsOnlyWhatComesIntoView) {
    for (int y : kMoves)
        expectMoveShowsAFreshPaint(
            scene.view,
            [&] {
                scene.view->setContentOffset({0, y});
            },
            QStringLiteral("at %1").arg(y));
    // A real pointer's drag, which moves the content in steps of its own.
    expectMoveShowsAFreshPaint(
        scene.view,
        [&] {
            gestures::pointerDrag(scene.view->viewport(), {30, 400}, {0, -170});
        },
        QStringLiteral("after a drag"), false);
    // A strip across the page, moved sideways while the page is moved.
    if (ScrollView* strip = scene.strip) {
        for (int x : {150, 147, 400, 0})
            expectMoveShowsAFreshPaint(
                strip,
                [&] {
                    strip->setContentOffset({x, 0});
                },
                QStringLiteral("the strip at %1").arg(x));
    }
}

// The header keeps its motion: it opens and closes over several frames, each moving what is drawn.
TEST_P(ScrollViewPainting, TheRefreshHeaderOpensAndClosesInStepsThatEachShowAFreshPaint) {
    Animation::setDurationScale(1);
    std::vector<int> offsets;
    for (bool opening : {true, false}) {
        const QString way = opening ? QStringLiteral("opening") : QStringLiteral("closing");
        if (opening)
            scene.header->beginRefreshing();
        else
            scene.header->endRefreshing();
        onScreen(scene.window);
        QPointer<QVariantAnimation> motion = scene.view->findChild<QVariantAnimation*>();
        ASSERT_TRUE(motion) << way.toStdString();
        motion->pause();
        for (int ms : {16, 33, 50, 83, 133, 175, motion->duration()}) {
            expectMoveShowsAFreshPaint(
                scene.view, [&] { motion->setCurrentTime(ms); },
                QStringLiteral("%1 at %2 ms").arg(way).arg(ms));
            offsets.push_back(scene.view->contentOffset().y());
            EXPECT_EQ(scene.header->geometry().bottom() + 1, -offsets.back());
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !motion; })) << "the motion ended";
    }
    const int open = scene.view->minimumContentOffset().y() - scene.header->height();
    EXPECT_EQ(offsets[6], open);
    EXPECT_EQ(offsets.back(), scene.view->minimumContentOffset().y());
    for (size_t i = 1; i < offsets.size(); ++i) {
        if (i < 7)
            EXPECT_LT(offsets[i], offsets[i - 1]) << "frame " << i << " of the opening moves up the content";
        else if (i > 7)
            EXPECT_GT(offsets[i], offsets[i - 1]) << "frame " << i << " of the closing moves it back";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScrollViewPainting, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

// A tap after the content moved lands on the widget drawn where the finger goes down: the
// widgets moved with the pixels, to where the offset puts them.
TEST(ScrollViewTaps, AfterAMoveATapLandsOnTheWidgetDrawnUnderIt) {
    Scene scene;
    scene.fillPage(QColor("#eff4f7"));
    scene.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));
    std::vector<int> clicked;
    for (size_t i = 0; i < scene.buttons.size(); ++i)
        QObject::connect(scene.buttons[i], &QPushButton::clicked,
                         [&clicked, i] { clicked.push_back(int(i)); });
    // Button i's middle on the page, in content coordinates.
    const auto middle = [](size_t i) { return QPoint(185, 160 + int(i) * 150 + 108); };
    const auto tapAt = [&](QPoint content) {
        const QPoint inWindow = content - scene.view->contentOffset() + QPoint(0, kBarHeight);
        gestures::pointerTap(&scene.window, inWindow);
    };

    for (int step : {0, 1, 2, 5, 7}) {
        scene.view->setContentOffset({0, step * 150 + 7});
        onScreen(scene.window);
        tapAt(middle(step + 1));
        tapAt(middle(step + 2));
    }
    EXPECT_EQ(clicked, (std::vector<int>{1, 2, 2, 3, 3, 4, 6, 7, 8, 9}));

    clicked.clear();
    scene.view->setContentOffset({0, 0});
    scene.header->beginRefreshing();
    onScreen(scene.window);
    ASSERT_EQ(scene.view->contentOffset().y(), -scene.header->height());
    tapAt(middle(0));
    tapAt(middle(1));
    EXPECT_EQ(clicked, (std::vector<int>{0, 1}));
}

TEST(ScrollViewTaps, AfterATableScrolledATapOnARowsButtonIsThatRowsAndNoOther) {
    Scene scene;
    TableView* table = scene.fillTable(40);
    scene.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));

    const IndexPath rows[] = {{0, 4}, {0, 13}, {0, 30}, {1, 2}, {1, 20}};
    for (const IndexPath& path : rows) {
        table->scrollToRow(path, TableView::ScrollPosition::Middle, false);
        gestures::pointerDrag(table->viewport(), {150, 300}, {0, -9});
        onScreen(scene.window);
        const QPoint button = table->rectForRow(path).topLeft() + QPoint(325, 25) - table->contentOffset() +
                              QPoint(0, kBarHeight);
        gestures::pointerTap(&scene.window, button);
    }
    EXPECT_EQ(scene.rows->tappedRows, (std::vector<int>{4, 13, 30, 1002, 1020}));
}

} // namespace
