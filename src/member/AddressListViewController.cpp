/*
 * Builds the "我的地址" hub. At the top is a white two-tab menu with a sliding underline. Below it is
 * a ScrollView that does not scroll and holds the delivery list at x 0 and the service list at x
 * Window::kWidth. A tab click recolours both titles, slides the underline under the chosen tab and
 * moves the content offset to that page. Both embedded lists use this controller as their
 * delegate. Each add or update request creates the matching editor, wraps the list's completion
 * blocks with passOn and pushes the editor.
 */
#include "member/AddressListViewController.h"

#include "member/EditSMAddressViewController.h"
#include "member/EditServiceAddressViewController.h"
#include "member/SMAddressViewController.h"
#include "member/ServiceAddressViewController.h"
#include "platform/Animation.h"
#include "platform/NavigationController.h"
#include "platform/ScrollView.h"
#include "platform/Window.h"
#include "ui/UIColorHex.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMenuHeight = 44;
// Each list page is as tall as the window less 64 and less the menu height; the two page
// containers, the list views and the content size all use this height.
constexpr int kPageHeight = Window::kHeight - 64 - kMenuHeight;

// Only the ButtonText role is replaced, always at full opacity, so the selected tab (#1A9EF2) and
// the other tab (#333333) differ only in title colour.
void setTitleColour(QPushButton* button, const QString& hex) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colorWithHexString(hex, 1.0));
    button->setPalette(palette);
}

// Each tab is half the window wide and as tall as the menu, so the two tabs fill the menu side by
// side once the service tab is moved to x = kWidth / 2.
QPushButton* tabButton(const QString& name, const QString& title) {
    auto* button = new QPushButton(title);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(Window::kWidth / 2, kMenuHeight);
    button->setStyleSheet(QStringLiteral("border: none; font-size: 15px;"));
    return button;
}

// Passes an editor's result on to the list's block, when the list gave one.
template <class T>
std::function<void(const std::shared_ptr<T>&)> passOn(std::function<void(const std::shared_ptr<T>&)> block) {
    // The list's block is moved into the wrapper and checked when the wrapper runs, so an editor
    // can call its handler without checking it first, even when the list gave an empty block.
    return [block = std::move(block)](const std::shared_ptr<T>& address) {
        if (block)
            block(address);
    };
}

// Same wrapper for the delete completion, which carries no address.
std::function<void()> passOn(std::function<void()> block) {
    return [block = std::move(block)] {
        if (block)
            block();
    };
}

} // namespace

AddressListViewController::AddressListViewController(QWidget* parent) : BackViewController(parent) {}

void AddressListViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    initUI();
}

void AddressListViewController::initUI() {
    setTitle(QStringLiteral("我的地址"));

    m_menuView = new QWidget;
    m_menuView->setObjectName(QStringLiteral("menuView"));
    m_menuView->setFixedHeight(kMenuHeight);
    m_menuView->setAutoFillBackground(true);
    QPalette white = m_menuView->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_menuView->setPalette(white);
    m_supermarketButton = tabButton(QStringLiteral("supermarketButton"), QStringLiteral("收货地址"));
    m_serviceButton = tabButton(QStringLiteral("serviceButton"), QStringLiteral("服务地址"));
    m_supermarketButton->setParent(m_menuView);
    m_serviceButton->setParent(m_menuView);
    m_serviceButton->move(Window::kWidth / 2, 0);
    setTitleColour(m_supermarketButton, QStringLiteral("#1A9EF2"));
    setTitleColour(m_serviceButton, QStringLiteral("#333333"));
    // The underline is 2 pixels tall, half the window wide and sits on the menu's bottom rows
    // under the left tab, which matches the starting colours set above.
    m_bottomView = new QWidget(m_menuView);
    m_bottomView->setObjectName(QStringLiteral("bottomView"));
    m_bottomView->setStyleSheet(QStringLiteral("background: #1A9EF2;"));
    m_bottomView->setGeometry(0, kMenuHeight - 2, Window::kWidth / 2, 2);
    auto* lineView = new QWidget(m_menuView);
    lineView->setObjectName(QStringLiteral("lineView"));
    lineView->setStyleSheet(QStringLiteral("background: #dddddd;"));
    lineView->setGeometry(0, kMenuHeight - 1, Window::kWidth, 1);
    // The 1-pixel grey line is created after the underline and so stacks above it; raising the
    // underline keeps the blue bar visible where they overlap.
    m_bottomView->raise();
    connect(m_supermarketButton, &QPushButton::clicked, this,
            &AddressListViewController::supermarketButtonClick);
    connect(m_serviceButton, &QPushButton::clicked, this, &AddressListViewController::serviceButtonClick);

    m_contentScrollView = new ScrollView;
    m_contentScrollView->setObjectName(QStringLiteral("contentScrollView"));
    // With scrolling off, the pages change only through chooseTab's content offset.
    m_contentScrollView->setScrollEnabled(false);

    // The lists are created only if not already set. Each list goes into its own page-sized
    // container, and the container's x decides which page the list is on.
    if (!m_smAddressVC) {
        m_smAddressVC = new SMAddressViewController;
        m_smAddressVC->type = 1;
        m_smAddressVC->setDelegate(this);
        auto* container = new QWidget(m_contentScrollView->contentView());
        container->setGeometry(0, 0, Window::kWidth, kPageHeight);
        m_smAddressVC->setParent(container);
        m_smAddressVC->view()->setGeometry(0, 0, Window::kWidth, kPageHeight);
        m_smAddressVC->show();
    }
    if (!m_serviceAddressVC) {
        m_serviceAddressVC = new ServiceAddressViewController;
        m_serviceAddressVC->type = 1;
        m_serviceAddressVC->setDelegate(this);
        auto* container = new QWidget(m_contentScrollView->contentView());
        // The service page starts one window width to the right, which is the offset that tab 1
        // scrolls to.
        container->setGeometry(Window::kWidth, 0, Window::kWidth, kPageHeight);
        m_serviceAddressVC->setParent(container);
        m_serviceAddressVC->view()->setGeometry(0, 0, Window::kWidth, kPageHeight);
        m_serviceAddressVC->show();
    }
    // Two pages wide, so the offsets 0 and kWidth show exactly one list each.
    m_contentScrollView->setContentSize(QSize(2 * Window::kWidth, kPageHeight));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_menuView);
    // Stretch 1 gives the scroll view all the height under the fixed 44-pixel menu.
    layout->addWidget(m_contentScrollView, 1);
}

void AddressListViewController::supermarketButtonClick() {
    chooseTab(m_supermarketButton, m_serviceButton, 0);
}

void AddressListViewController::serviceButtonClick() {
    chooseTab(m_serviceButton, m_supermarketButton, 1);
}

// `page` is 0 for the left tab and 1 for the right tab. Example: a tap on the service tab from the
// start gives from = 0 and to = kWidth / 2, and halfway through (p = 0.5) the underline is at
// qRound(kWidth / 4). Tapping the tab that is already chosen gives from == to, so nothing moves.
void AddressListViewController::chooseTab(QPushButton* chosen, QPushButton* other, int page) {
    setTitleColour(chosen, QStringLiteral("#1A9EF2"));
    setTitleColour(other, QStringLiteral("#333333"));
    const int from = m_bottomView->x();
    const int to = page * Window::kWidth / 2;
    // The animation checks the QPointer on every frame, so an underline destroyed while the
    // animation is still running is simply skipped.
    QPointer<QWidget> underline(m_bottomView);
    Animation::run(m_menuView, kUnderlineMs, [underline, from, to](double p) {
        if (underline)
            underline->move(from + qRound((to - from) * p), underline->y());
    });
    m_contentScrollView->setContentOffset(QPoint(page * Window::kWidth, 0), false);
}

// Without a navigation controller the new editor is never shown, so it is scheduled for deletion
// instead of being left without an owner.
void AddressListViewController::push(ViewController* editor) {
    if (navigationController())
        navigationController()->pushViewController(editor, true);
    else
        editor->deleteLater();
}

// Adding a service address: isUpdate is false and only the add handler is set.
void AddressListViewController::serviceAddressViewController(
    ServiceAddressViewController&,
    ServiceAddressViewControllerDelegate::AddressCompletion addAddressCompletion) {
    auto* editor = new EditServiceAddressViewController;
    editor->isUpdate = false;
    editor->addAddressCompletionHandler = passOn<VLAddress>(std::move(addAddressCompletion));
    push(editor);
}

// Updating: the editor gets the address, and the update and delete results go back to the list
// through their wrappers.
void AddressListViewController::serviceAddressViewController(
    ServiceAddressViewController&, const std::shared_ptr<VLAddress>& updateAddress,
    ServiceAddressViewControllerDelegate::AddressCompletion updateAddressCompletion,
    std::function<void()> deleteCompletion) {
    auto* editor = new EditServiceAddressViewController;
    editor->isUpdate = true;
    editor->address = updateAddress;
    editor->updateCompletionHandler = passOn<VLAddress>(std::move(updateAddressCompletion));
    editor->deleteCompletiomHandler = passOn(std::move(deleteCompletion));
    push(editor);
}

void AddressListViewController::smAddressViewController(
    SMAddressViewController&, SMAddressViewControllerDelegate::AddressCompletion addAddressCompletion) {
    auto* editor = new EditSMAddressViewController;
    // This hub sets editAddressType to 2 when adding a delivery address and to 3 when updating
    // one.
    editor->editAddressType = 2;
    editor->addAddressCompletionHandler = passOn<VLSuperAddress>(std::move(addAddressCompletion));
    push(editor);
}

void AddressListViewController::smAddressViewController(
    SMAddressViewController&, const std::shared_ptr<VLSuperAddress>& updateAddress,
    SMAddressViewControllerDelegate::AddressCompletion updateAddressCompletion,
    std::function<void()> deleteCompletion) {
    auto* editor = new EditSMAddressViewController;
    editor->editAddressType = 3;
    editor->address = updateAddress;
    editor->updateCompletionHandler = passOn<VLSuperAddress>(std::move(updateAddressCompletion));
    editor->deleteCompletiomHandler = passOn(std::move(deleteCompletion));
    push(editor);
}
