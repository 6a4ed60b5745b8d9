/*
 * Shows the first-launch guide as four full-screen images in a horizontal pager. viewDidLoad
 * builds the pager with one scaled label per page. resizeEvent then lays the labels side by side
 * at the view's size. A tap that lands on the last page calls click(), which stores the installed
 * flag in user defaults and presents the city chooser in its own navigation stack.
 */
#include "app/GuideViewController.h"

#include "app/VLNavigationController.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Images.h"
#include "platform/ScrollView.h"
#include "platform/UserDefaults.h"
#include "shopping/CHooseCityViewController.h"

#include <QLabel>

namespace {

// Pages side by side; only a tap (not the end of a swipe) on the last page ends the guide.
class GuidePager final : public ScrollView {
public:
    // Holds the guide through a guarded pointer, so a tap after the guide is gone is ignored.
    GuidePager(GuideViewController* guide, QWidget* parent) : ScrollView(parent), m_guide(guide) {}

protected:
    void tapped(QPoint viewportPos) override {
        const int pageWidth = viewport()->width();
        // Before the first layout the width can be zero, and returning here avoids dividing by it.
        if (pageWidth <= 0)
            return;
        // The page is the tapped content x divided by the page width. At width 375, an offset of
        // 1125 and a tap at x 100 give 1225 / 375 = 3, the last page.
        const int page = (contentOffset().x() + viewportPos.x()) / pageWidth;
        if (page == GuideViewController::kPageCount - 1 && m_guide)
            m_guide->click();
    }

private:
    QPointer<GuideViewController> m_guide;
};

} // namespace

GuideViewController::GuideViewController(QWidget* parent) : ViewController(parent) {}

void GuideViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_guideImageScrollView = new GuidePager(this, this);
    m_guideImageScrollView->setObjectName(QStringLiteral("guideImageScrollView"));
    m_guideImageScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_guideImageScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_guideImageScrollView->setFrameShape(QFrame::NoFrame);
    m_guideImageScrollView->setBounces(false);
    m_guideImageScrollView->setPagingEnabled(true);
    // Each label is named guide1 to guide4, the same as its image, so that resizeEvent can find it
    // again by name.
    for (int i = 0; i < kPageCount; ++i) {
        auto* page = new QLabel(m_guideImageScrollView->contentView());
        const QString name = QStringLiteral("guide%1").arg(i + 1);
        page->setObjectName(name);
        page->setScaledContents(true);
        page->setPixmap(imageNamed(name));
    }
    m_guideImageScrollView->show();
}

void GuideViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad has made the pager.
    if (!m_guideImageScrollView)
        return;
    m_guideImageScrollView->setGeometry(rect());
    // As wide as four screens and no higher than one, so the pages move only sideways.
    m_guideImageScrollView->setContentSize(QSize(kPageCount * width(), height()));
    for (int i = 0; i < kPageCount; ++i) {
        if (auto* page = m_guideImageScrollView->contentView()->findChild<QLabel*>(
                QStringLiteral("guide%1").arg(i + 1)))
            page->setGeometry(i * width(), 0, width(), height());
    }
}

void GuideViewController::click() {
    auto& defaults = UserDefaults::standardUserDefaults();
    // The flag is written and flushed before the chooser is presented.
    defaults.setBool(kUDKeyBeenInstallApp, true);
    defaults.synchronize();
    presentViewController(new VLNavigationController(new CHooseCityViewController), true);
}
