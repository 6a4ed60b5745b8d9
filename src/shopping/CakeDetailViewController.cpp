/*
 * Shows one goods of a shop on a scroll view (square picture, name, price and a tip strip) above a
 * bottom bar, and places the long detail picture under the tip once it downloads. resizeEvent sets
 * every position from the page width, and detailPictureArrived later grows the scroll content to
 * fit the picture. The bar's buttons open the cart or add one piece through a CartService made for
 * the detail page, which refuses an add past the stock or the special-offer limit. Each button
 * click and the download goes through a QPointer, so a page that is gone ignores them.
 */
#include "shopping/CakeDetailViewController.h"

#include "core/UserDefaultsKeys.h"
#include "platform/ImageLoader.h"
#include "platform/NavigationController.h"
#include "platform/ScrollView.h"
#include "platform/UserDefaults.h"
#include "shopping/ShopCartBottomBar.h"
#include "shopping/ShoppingCartViewController.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

// The band under the square picture that holds the name (from w+8) and the price (from w+38,
// ending at w+62); the tip strip starts at w+70.
constexpr int kTextHeight = 70;
constexpr int kTipHeight = 30;

// An empty path gives an empty QUrl rather than the bare prefix.
QUrl imageUrl(const QString& path) {
    if (path.isEmpty())
        return {};
    return QUrl(UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix) + path);
}

} // namespace

CakeDetailViewController::CakeDetailViewController(std::shared_ptr<PFHotGoodsModel> sendModel,
                                                   std::shared_ptr<HomeViewCakeFlowerModel> shopModel,
                                                   QWidget* parent)
    : BackViewController(parent), m_sendModel(std::move(sendModel)), m_shopModel(std::move(shopModel)) {
    // Null models become empty ones, so viewDidLoad and the cart calls always have an object to
    // read.
    if (!m_sendModel)
        m_sendModel = std::make_shared<PFHotGoodsModel>();
    if (!m_shopModel)
        m_shopModel = std::make_shared<HomeViewCakeFlowerModel>();
}

void CakeDetailViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    setTitle(QStringLiteral("商品详情"));
    fillBackground(this, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));

    // The phone's scroll view: dragged or wheeled, with no bar taking width from the pictures.
    m_scrollView = new ScrollView(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setBackgroundColor(Qt::white);
    m_mainView = new QWidget(m_scrollView->contentView());
    m_mainView->setObjectName(QStringLiteral("mainView"));
    fillBackground(m_mainView, Qt::white);
    m_productImageView = plainLabel(QStringLiteral("productImageView"), m_mainView, QRect(), 12);
    m_productImageView->setScaledContents(true);
    m_productNameLabel = plainLabel(QStringLiteral("productNameLabel"), m_mainView, QRect(), 16, true);
    m_productSinglePriceLabel =
        plainLabel(QStringLiteral("productSinglePriceLabel"), m_mainView, QRect(), 16);
    setLabelTextColor(m_productSinglePriceLabel, colorWithHexString(QStringLiteral("#ff5a00"), 1.0));
    m_tipView = plainLabel(QStringLiteral("TipView"), m_mainView, QRect(), 14);
    static_cast<QLabel*>(m_tipView)->setText(QStringLiteral("  商品详情"));
    fillBackground(m_tipView, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));

    m_bottomView = new ShopCartBottomBar(true, this);
    QPointer<CakeDetailViewController> self(this);
    connect(m_bottomView->cartButton(), &QPushButton::clicked, this, [self] {
        if (self)
            self->goToShoppingCart();
    });
    connect(m_bottomView->addButton(), &QPushButton::clicked, this, [self] {
        if (self)
            self->addToShoppingCart();
    });

    m_productNameLabel->setText(m_sendModel->goodsName);
    ImageLoader::sharedInstance().setImage(m_productImageView, imageUrl(m_sendModel->goodsImgPath),
                                           QStringLiteral("morentupian"));
    m_productSinglePriceLabel->setText(QStringLiteral("¥%1").arg(m_sendModel->goodsOutPrice));
    // Lays the page out once at its current size; the null event skips the base class handler.
    resizeEvent(nullptr);

    if (!m_sendModel->goodsImgDetailPath.isEmpty()) {
        ImageLoader::sharedInstance().download(imageUrl(m_sendModel->goodsImgDetailPath),
                                               [self](const QImage& image) {
                                                   if (self)
                                                       self->detailPictureArrived(image);
                                               });
    }
}

void CakeDetailViewController::resizeEvent(QResizeEvent* event) {
    if (event)
        BackViewController::resizeEvent(event);
    if (!m_scrollView)
        return;
    const int w = width();
    // Clamped at 0 so a page shorter than the bar gives no negative height.
    const int contentHeight = qMax(0, height() - ShopCartBottomBar::kHeight);
    m_scrollView->setGeometry(0, 0, w, contentHeight);
    m_bottomView->setGeometry(0, contentHeight, w, ShopCartBottomBar::kHeight);
    // For w = 375: picture 375×375, name at y 383, price at y 413, tip strip from 445 to 474.
    m_productImageView->setGeometry(0, 0, w, w);
    m_productNameLabel->setGeometry(12, w + 8, w - 24, 24);
    m_productSinglePriceLabel->setGeometry(12, w + 38, w - 24, 24);
    m_tipView->setGeometry(0, w + kTextHeight, w, kTipHeight);
    // Once a detail picture is placed, the height it set stays, so a resize does not cut the
    // content back to the tip.
    if (!m_detailImageView)
        m_mainView->resize(w, qMax(contentHeight, m_tipView->geometry().bottom() + 1));
    m_scrollView->setContentSize(m_mainView->size());
}

void CakeDetailViewController::detailPictureArrived(const QImage& image) {
    // Without a picture, or with one that has no width, the first layout stays.
    if (image.isNull() || image.width() <= 0 || !m_mainView)
        return;
    const int w = width();
    const int tipBottom = m_tipView->geometry().bottom() + 1;
    // The picture keeps its aspect ratio at w − 28: for w = 375 and a 750×1500 picture, 347 / 750
    // × 1500 gives h = 694.
    const int h = int(double(w - 28) / image.width() * image.height());
    if (!m_detailImageView) {
        m_detailImageView = new QLabel(m_mainView);
        m_detailImageView->setObjectName(QStringLiteral("detailImageView"));
        m_detailImageView->setScaledContents(true);
    }
    m_detailImageView->setPixmap(QPixmap::fromImage(image));
    m_detailImageView->setGeometry(0, tipBottom + 4, w, h);
    m_detailImageView->show();
    // The content ends 10 pixels below the detail picture.
    m_mainView->resize(w, m_detailImageView->geometry().bottom() + 1 + 10);
    m_scrollView->setContentSize(m_mainView->size());
}

void CakeDetailViewController::viewWillAppear(bool animated) {
    BackViewController::viewWillAppear(animated);
    // Other screens may have changed the cart while this page was hidden.
    setCartBageWithCount();
}

void CakeDetailViewController::setCartBageWithCount() {
    m_bottomView->setCartBageWithCount(m_shopModel->storeId);
}

void CakeDetailViewController::addToShoppingCart() {
    const CartService::Change change = m_cart.addOne(m_sendModel, m_shopModel);
    // A refused add returns no record; its failure text is shown and nothing else changes.
    if (!change.record) {
        VLProgressHUD::showFailureText(change.failureText);
        return;
    }
    // The cart's own record replaces the listed one, so the next add counts against the quantity
    // already in the cart.
    m_sendModel = change.record;
    setCartBageWithCount();
}

void CakeDetailViewController::goToShoppingCart() {
    // A new cart page for each tap; without a navigation controller to take it, it is deleted at
    // once.
    auto* cart = new ShoppingCartViewController;
    cart->setHidesBottomBarWhenPushed(true);
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(cart, true);
    else
        delete cart;
}
