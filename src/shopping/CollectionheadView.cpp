/*
 * Builds the header of a shop's product grid: logo, name, hours and minimum-order labels sit at
 * fixed positions, while the notice strip and its divider line are placed in resizeEvent so they
 * span the current width. fillCellWithModel copies one HomeViewCakeFlowerModel into those labels
 * and builds the logo URL from the image prefix kept in UserDefaults. The notice strip is watched
 * through eventFilter. A left-button release on it reaches scanNoticeDetail, which runs block when
 * the owner has set one.
 */
#include "shopping/CollectionheadView.h"

#include "core/UserDefaultsKeys.h"
#include "platform/ImageLoader.h"
#include "platform/UserDefaults.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

CollectionheadView::CollectionheadView(QWidget* parent)
    : ReusableView(kReuseIdentifier, parent),
      m_productImageView(plainLabel(QStringLiteral("productImageView"), this, QRect(10, 10, 60, 60), 12)),
      m_productNameLabel(
          plainLabel(QStringLiteral("productNameLabel"), this, QRect(80, 10, 280, 22), 16, true)),
      m_onSaleTimeLabel(plainLabel(QStringLiteral("onSaleTimeLabel"), this, QRect(80, 34, 180, 18), 12)),
      m_productPriceLabel(plainLabel(QStringLiteral("productPriceLabel"), this, QRect(80, 52, 180, 18), 12)),
      m_noticeView(new QWidget(this)),
      m_noticeContentLabel(plainLabel(QStringLiteral("noticeContentLabel"), m_noticeView, QRect(), 12)),
      m_liheH(new QWidget(this)) {
    fillBackground(this, Qt::white);
    m_productImageView->setScaledContents(true);
    // The logo: corner radius 4 and a one-pixel "#dddddd" border.
    m_productImageView->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid #dddddd; border-radius: 4px; }"));
    for (QLabel* label : {m_onSaleTimeLabel, m_productPriceLabel, m_noticeContentLabel})
        setLabelTextColor(label, hexColor("#747474"));
    m_noticeView->setObjectName(QStringLiteral("noticeView"));
    m_noticeView->setCursor(Qt::PointingHandCursor);
    // Taps on the strip arrive in eventFilter, because a plain QWidget has no clicked signal.
    m_noticeView->installEventFilter(this);
    fillBackground(m_noticeView, hexColor("#fff9e6"));
    m_liheH->setObjectName(QStringLiteral("liheH"));
    fillBackground(m_liheH, hexColor("#dddddd"));
}

void CollectionheadView::resizeEvent(QResizeEvent* event) {
    ReusableView::resizeEvent(event);
    // The strip starts at y 78, just below the divider at 77, and its 28 pixels end at 106, inside
    // kHeight 110.
    m_noticeView->setGeometry(0, 78, width(), 28);
    m_noticeContentLabel->setGeometry(10, 0, width() - 20, 28);
    // A non-positive ratio is read as 1, so the division below is never by zero.
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    // The line is one logical pixel at ratios of 1 and above: at 2.0, int(0.5) is 0 and qMax
    // raises it to 1. Only a ratio below 1, such as 0.5, gives 2.
    const int pixel = qMax(1, int(1.0 / scale));
    m_liheH->setGeometry(0, 77, width(), pixel);
}

void CollectionheadView::fillCellWithModel(const HomeViewCakeFlowerModel& shop) {
    const QString prefix = UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix);
    // An empty path gives an empty URL instead of the bare prefix, so the loader is handed no
    // address to fetch.
    const QUrl logo = shop.logoAttachmentPath.isEmpty() ? QUrl() : QUrl(prefix + shop.logoAttachmentPath);
    ImageLoader::sharedInstance().setImage(m_productImageView, logo, QStringLiteral("morentupian"));
    m_productNameLabel->setText(shop.name);
    // For example, startTime "9:00" and endTime "21:00" show as "9:00-21:00".
    m_onSaleTimeLabel->setText(QStringLiteral("%1-%2").arg(shop.startTime, shop.endTime));
    m_productPriceLabel->setText(QStringLiteral("¥%1").arg(shop.sendPrice));
    m_noticeContentLabel->setText(shop.notice);
}

bool CollectionheadView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_noticeView && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        scanNoticeDetail();
        // Returning true consumes the release; every other event, and releases on other watched
        // objects, go to the base filter.
        return true;
    }
    return ReusableView::eventFilter(watched, event);
}

void CollectionheadView::scanNoticeDetail() {
    // With block unset, a tap on the notice does nothing.
    if (block)
        block();
}
