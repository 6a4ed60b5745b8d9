#include "platform/Application.h"

#include "RecordingScreen.h"
#include "platform/FirstFrame.h"
#include "platform/Window.h"
#include "support/UiTest.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

class RecordingDelegate : public ApplicationDelegate {
public:
    bool didFinishLaunching() override {
        ++launches;
        Application::sharedApplication().window()->setRootViewController(new ViewController);
        return true;
    }
    bool openURL(const QUrl& url) override {
        urls.append(url);
        return url.scheme() == "aavzbx59640602";
    }
    int launches = 0;
    QList<QUrl> urls;
};

} // namespace

TEST(Application, LaunchShowsOnePhoneSizedWindowWithTheDelegatesRoot) {
    Application app;
    EXPECT_EQ(&Application::sharedApplication(), &app);
    auto delegate = std::make_unique<RecordingDelegate>();
    auto* seen = delegate.get();
    app.setDelegate(std::move(delegate));

    EXPECT_TRUE(app.launch());
    EXPECT_EQ(seen->launches, 1);
    Window* window = app.window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(375, 667));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    ASSERT_NE(window->rootViewController(), nullptr);
    EXPECT_EQ(window->rootViewController()->geometry(), window->rect());
    EXPECT_TRUE(window->rootViewController()->isAppeared());
}

TEST(Application, IconBadgeNumberShowsInTheWindowTitle) {
    struct Case {
        int number;
        int kept;
        QString title;
    };
    const Case cases[] = {{0, 0, "悦邻"}, {3, 3, "悦邻 (3)"}, {12, 12, "悦邻 (12)"}, {-1, 0, "悦邻"}};
    Application app;
    for (const auto& c : cases) {
        app.setIconBadgeNumber(c.number);
        EXPECT_EQ(app.iconBadgeNumber(), c.kept) << c.number;
        EXPECT_EQ(app.window()->windowTitle(), c.title) << c.number;
    }
}

// Emoji in chat messages and remarks draw from the colour emoji font the bootstrap installs, not as
// empty boxes: the glyph's own colours reach the screen.
TEST(Application, AnEmojiDrawsInColour) {
    Application app;
    for (const char* emoji : {"\U0001F382", "\U0001F44D", "\U0001F339"}) {
        QLabel label(QString::fromUtf8(emoji));
        QFont font = label.font();
        font.setPixelSize(32);
        label.setFont(font);
        label.resize(64, 64);
        QImage drawn(label.size(), QImage::Format_ARGB32);
        drawn.fill(Qt::white);
        label.render(&drawn);
        int coloured = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                coloured += pixel.hsvSaturation() > 100 && pixel.value() > 100;
            }
        }
        EXPECT_GT(coloured, 100) << emoji;
    }
}

TEST(Application, OpenedURLsAreRecordedWithoutLaunchingAnything) {
    Application app;
    ASSERT_FALSE(Application::launchesURLs());
    EXPECT_TRUE(app.openURL(QUrl("tel://4008001234")));
    EXPECT_TRUE(app.openURL(QUrl("https://itunes.apple.com/cn/app/id1000000000")));
    EXPECT_FALSE(app.openURL(QUrl()));
    EXPECT_EQ(app.openedURLs(),
              (QList<QUrl>{QUrl("tel://4008001234"), QUrl("https://itunes.apple.com/cn/app/id1000000000")}));
}

TEST(Application, AURLTheAppIsOpenedWithGoesToTheDelegateWhichAnswers) {
    Application app;
    EXPECT_FALSE(app.handleOpenURL(QUrl("aavzbx59640602://pay?result=success"))) << "no delegate yet";
    auto delegate = std::make_unique<RecordingDelegate>();
    auto* seen = delegate.get();
    app.setDelegate(std::move(delegate));
    EXPECT_TRUE(app.handleOpenURL(QUrl("aavzbx59640602://pay?result=success")));
    EXPECT_FALSE(app.handleOpenURL(QUrl("other://x")));
    EXPECT_EQ(seen->urls.size(), 2);
    EXPECT_TRUE(app.openedURLs().isEmpty());
}

TEST_F(ScreenTest, TheOverlayLayerCoversPresentedScreensAndLetsClicksThroughWhenEmpty) {
    auto* root = screen("root");
    window()->setRootViewController(root);
    auto* presented = screen("presented");
    root->presentViewController(presented, false);
    QWidget* layer = window()->overlayLayer();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(window()->childAt(10, 10), presented);

    auto* overlay = new QLabel("pop-up", layer);
    overlay->setGeometry(layer->rect());
    overlay->show();
    ui_test::settle();
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(window()->childAt(10, 10), overlay);

    delete overlay;
    ui_test::settle();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(window()->childAt(10, 10), presented);
}

TEST(Application, TheDelegateHearsTheStateChangesQtReports) {
    class StateDelegate : public RecordingDelegate {
    public:
        void applicationWillResignActive() override { calls.append("willResignActive"); }
        void applicationDidEnterBackground() override { calls.append("didEnterBackground"); }
        void applicationWillEnterForeground() override { calls.append("willEnterForeground"); }
        void applicationDidBecomeActive() override { calls.append("didBecomeActive"); }
        QStringList calls;
    };
    Application app;
    auto delegate = std::make_unique<StateDelegate>();
    auto* seen = delegate.get();
    app.setDelegate(std::move(delegate));
    auto* gui = qGuiApp;
    emit gui->applicationStateChanged(Qt::ApplicationInactive);
    seen->calls.clear();
    for (auto state :
         {Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationActive})
        emit gui->applicationStateChanged(state);
    EXPECT_EQ(seen->calls, (QStringList{"didBecomeActive", "willResignActive", "didEnterBackground",
                                        "willEnterForeground", "didBecomeActive"}));
    // Back to where the application really is, for the tests after this one.
    emit gui->applicationStateChanged(gui->applicationState());
}

namespace {

// A screen that notes whether it has been painted.
class PaintedScreen : public ViewController {
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted = true;
        ViewController::paintEvent(event);
    }
};

} // namespace

// Start-up work that the first frame does not need runs once the window has painted it, however late
// it is shown, and later work at the next turn of the event loop.
TEST(Application, WorkForAfterTheFirstFrameWaitsUntilTheWindowHasPaintedOnce) {
    Application app;
    auto* root = new PaintedScreen;
    app.window()->setRootViewController(root);
    app.window()->makeKeyAndVisible();
    std::vector<std::string> done;
    bool paintedFirst = false;
    afterFirstFrame(app.window(), [&] {
        paintedFirst = root->painted;
        done.push_back("first");
    });
    afterFirstFrame(app.window(), [&] { done.push_back("second"); });
    EXPECT_TRUE(done.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }));
    EXPECT_TRUE(paintedFirst);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));

    afterFirstFrame(app.window(), [&] { done.push_back("later"); });
    EXPECT_EQ(done.size(), 2u) << "never inside the caller";
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 3; }));

    Window hidden;
    bool ran = false;
    afterFirstFrame(&hidden, [&] { ran = true; });
    ui_test::settle();
    EXPECT_FALSE(ran) << "a window not shown has painted nothing";
    hidden.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }));
}

namespace {

// Posts a call of its own when the first frame is painted, as a tap or the frame's own follow-up
// would be.
class PostsAtFirstPaint : public QObject {
public:
    explicit PostsAtFirstPaint(std::vector<std::string>& done) : m_done(done) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !m_posted) {
            m_posted = true;
            QMetaObject::invokeMethod(
                this, [this] { m_done.push_back("posted"); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::vector<std::string>& m_done;
    bool m_posted = false;
};

} // namespace

// The deferred work yields to whatever else is waiting once the frame is out, even what was posted
// after it was queued.
TEST(Application, WorkForAfterTheFirstFrameYieldsToWhatIsAlreadyWaiting) {
    Application app;
    std::vector<std::string> done;
    PostsAtFirstPaint poster(done);
    // Installed first, so its filter sees the paint after the one that queues the deferred work.
    qApp->installEventFilter(&poster);
    app.window()->setRootViewController(new PaintedScreen);
    afterFirstFrame(app.window(), [&] { done.push_back("deferred"); });
    app.window()->makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }));
    qApp->removeEventFilter(&poster);
    EXPECT_EQ(done, (std::vector<std::string>{"posted", "deferred"}));
}

// What a launch holds for its first frame (the pictures, which start a thread) runs after the rest of
// the work that waited for that frame, and only ever for the launch that held it.
TEST(Application, WorkHeldForTheStartFrameRunsAfterTheRestOfTheFirstFramesWork) {
    Application app;
    app.window()->setRootViewController(new PaintedScreen);
    std::vector<std::string> done;
    holdUntilStartFrame(app.window());
    afterStartFrame([&] { done.push_back("held"); });
    Window next;
    afterFirstFrame(app.window(), [&] {
        done.push_back("first frame's");
        // A launch that starts before the first one's held work has run holds its own.
        holdUntilStartFrame(&next);
        afterStartFrame([&] { done.push_back("next launch's"); });
    });
    app.window()->makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() >= 2; }));
    ui_test::settle();
    EXPECT_EQ(done, (std::vector<std::string>{"first frame's", "held"}));

    next.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 3; }));
    EXPECT_EQ(done.back(), "next launch's");
}

// What fills a widget waits, in a launch, for the widget's first show: done then when any of it is
// in sight, so the first frame shows it, and otherwise once that frame is out, ahead of the rest
// of the work held for the frame. Below the window or
// scrolled out of its parent counts as out of sight. Without a launch it is done at once.
TEST(Application, FillingAWidgetOutOfSightWaitsForTheStartFrame) {
    {
        QWidget alone;
        bool filled = false;
        fillInSightOrAfterStartFrame(&alone, [&] { filled = true; });
        EXPECT_TRUE(filled) << "no launch holds anything";
    }

    Application app;
    auto* root = new PaintedScreen;
    auto* inSight = new QWidget(root);
    inSight->setGeometry(0, 0, 100, 100);
    auto* belowTheWindow = new QWidget(root);
    belowTheWindow->setGeometry(0, Window::kHeight + 10, 100, 100);
    auto* strip = new QWidget(root);
    strip->setGeometry(0, 200, Window::kWidth, 50);
    auto* scrolledAway = new QWidget(strip);
    scrolledAway->setGeometry(0, 60, 100, 100);
    app.window()->setRootViewController(root);

    holdUntilStartFrame(app.window());
    std::vector<std::string> filled;
    fillInSightOrAfterStartFrame(inSight, [&] { filled.push_back("in sight"); });
    fillInSightOrAfterStartFrame(belowTheWindow, [&] {
        filled.push_back("below the window");
        // As a label made here asks for its picture.
        afterStartFrame([&] { filled.push_back("its picture"); });
    });
    fillInSightOrAfterStartFrame(scrolledAway, [&] { filled.push_back("scrolled away"); });
    EXPECT_TRUE(filled.empty()) << "nothing is shown yet";

    app.window()->makeKeyAndVisible();
    EXPECT_FALSE(root->painted);
    EXPECT_EQ(filled, std::vector<std::string>{"in sight"}) << "as it is shown, before the frame";

    ASSERT_TRUE(QTest::qWaitFor([&] { return filled.size() == 4; }));
    EXPECT_TRUE(root->painted);
    // What a fill asks to wait for the frame comes after every fill, when all have their places.
    EXPECT_EQ(filled,
              (std::vector<std::string>{"in sight", "below the window", "scrolled away", "its picture"}));
    ui_test::settle();
    EXPECT_EQ(filled.size(), 4u) << "each is filled once";
}
