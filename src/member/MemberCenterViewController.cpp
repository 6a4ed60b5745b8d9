/*
 * The "我的" tab root. viewDidLoad builds a full-page table, registers two cell kinds and makes this
 * page the table's data source and delegate, then loadData fills four sections. Section 0 always
 * shows Global's user, whatever its model entry holds. The other rows are bound from
 * MemberCenterCellModel, and taps on them are dispatched by title text. Global::gotoOrderVCSate,
 * shared with other screens, asks for a jump to the order list. It is checked after a short delay
 * on every appearance and on a notification, then reset to 0. Every page opened from here goes
 * through push.
 */
#include "member/MemberCenterViewController.h"

#include "api/Hosts.h"
#include "core/Common.h"
#include "core/Global.h"
#include "member/AddressListViewController.h"
#include "member/FeedbackViewController.h"
#include "member/InfomationCell.h"
#include "member/InfomationCellModel.h"
#include "member/MemberCenterCell.h"
#include "member/MemberCenterCellModel.h"
#include "member/MemberPageTable.h"
#include "member/MyCouponViewController.h"
#include "member/UpdateInfoViewController.h"
#include "member/WebAbountViewController.h"
#include "orders/MyOrderViewController.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/TableView.h"
#include "ui/VLAlertView.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Each identifier must be the same in registerCell and in dequeueReusableCell, or the static_cast
// in cellForRow lands on the wrong cell type.
const QString kInfomationCell = QStringLiteral("kInfomationCell");
const QString kMemberCenterCell = QStringLiteral("kMemberCenterCell1");

} // namespace

MemberCenterViewController::MemberCenterViewController(QWidget* parent) : ViewController(parent) {}

// The table is detached on destruction so that it holds no pointer to a page that no longer
// exists.
MemberCenterViewController::~MemberCenterViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void MemberCenterViewController::viewDidLoad() {
    setTitle(QStringLiteral("我的"));
    tableView = addMemberPageTable(this);
    tableView->registerCell(kInfomationCell, [] { return new InfomationCell(kInfomationCell); });
    tableView->registerCell(kMemberCenterCell, [] { return new MemberCenterCell(kMemberCenterCell); });
    tableView->setDataSource(this);
    tableView->setDelegate(this);

    initUI();
    loadData();

    NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("kConfirmOrderGotoOrderListNotification"), this,
        [this](const Notification&) { gotoOrderViewController(); });
}

void MemberCenterViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("悦邻中心"));
    // The profile page may have changed the name, number or avatar.
    tableView->reloadSection(0);
    // Each appearance also checks for a pending jump to the order list.
    gotoOrderViewController();
}

void MemberCenterViewController::initUI() {}

void MemberCenterViewController::loadData() {
    // Section 0's strings are never displayed, because cellForRow binds Global's user instead. The
    // titles here are also the keys that didSelectRow compares against, so renaming a row means
    // changing the matching comparison there too.
    sectionInfoList = {
        {InfomationCellModelMake(QStringLiteral("avatar"), QStringLiteral("name"), QStringLiteral("phone"))},
        {MemberCenterCellModelMake(QStringLiteral("mine_dingdan"), QStringLiteral("我的订单"), QString("")),
         MemberCenterCellModelMake(QStringLiteral("mine_dizhi"), QStringLiteral("我的地址"), QString("")),
         MemberCenterCellModelMake(QStringLiteral("mine_youhuiquan"), QStringLiteral("我的优惠券"),
                                   QString(""))},
        {MemberCenterCellModelMake(QStringLiteral("mine_jiameng"), QStringLiteral("申请加盟"), QString(""))},
        {MemberCenterCellModelMake(QStringLiteral("mine_fankui"), QStringLiteral("用户反馈"), QString("")),
         MemberCenterCellModelMake(QStringLiteral("mine_guanyu"), QStringLiteral("关于我们"), QString("")),
         MemberCenterCellModelMake(QStringLiteral("mine_dafen"), QStringLiteral("打分鼓励"), QString(""))},
    };
    tableView->reloadData();
}

void MemberCenterViewController::gotoOrderViewController() {
    QPointer<MemberCenterViewController> self(this);
    // The check runs kGotoOrderDelayMs (200 ms) later. The timer's context object and the QPointer
    // both ensure nothing runs on a destroyed page.
    QTimer::singleShot(kGotoOrderDelayMs, this, [self] {
        if (self)
            self->gotoMyOrderVC();
    });
}

void MemberCenterViewController::gotoMyOrderVC() {
    Global& global = Global::sharedInstance();
    const qint64 state = global.gotoOrderVCSate;
    // Only 1 and 2 open the list and are passed on as the order type; 0, which the reset below
    // leaves, and any other value do nothing.
    if (state != 1 && state != 2)
        return;
    auto* hub = new MyOrderViewController;
    hub->setChooseOrderType(state);
    push(hub);
    // The flag is reset after the push so that later appearances or notifications do not open the
    // list a second time.
    global.gotoOrderVCSate = 0;
}

void MemberCenterViewController::push(ViewController* page) {
    page->setHidesBottomBarWhenPushed(true);
    // Without a navigation controller the page is never shown, and deleteLater frees it rather
    // than leaving it unowned.
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(page, true);
    else
        page->deleteLater();
}

int MemberCenterViewController::numberOfSections(TableView&) {
    return int(sectionInfoList.size());
}

int MemberCenterViewController::numberOfRows(TableView&, int section) {
    // A section index past the end gives 0 rows instead of indexing out of range.
    return section < sectionInfoList.size() ? int(sectionInfoList.at(section).size()) : 0;
}

TableViewCell* MemberCenterViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto* cell = static_cast<InfomationCell*>(table.dequeueReusableCell(kInfomationCell));
        // The customer row binds Global's current user, or nullptr when there is none, which shows
        // the cell's defaults.
        cell->bindDataWithUser(Global::sharedInstance().user.get());
        return cell;
    }
    auto* cell = static_cast<MemberCenterCell*>(table.dequeueReusableCell(kMemberCenterCell));
    const RowModel& row = sectionInfoList.at(indexPath.section).at(indexPath.row);
    // The cell is bound only when the entry holds a MemberCenterCellModel.
    if (const auto* model = std::get_if<std::shared_ptr<MemberCenterCellModel>>(&row))
        cell->bindDataWithMemberCenterCellModel(**model);
    return cell;
}

int MemberCenterViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == 0 ? 100 : 50;
}

int MemberCenterViewController::heightForHeader(TableView&, int) {
    return 6;
}

int MemberCenterViewController::heightForFooter(TableView&, int section) {
    // For example, with four sections, section 3's footer is 6 and the others are 1. With 6-high
    // headers, neighbouring sections are 7 apart.
    return section == int(sectionInfoList.size()) - 1 ? 6 : 1;
}

void MemberCenterViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    // The row is deselected at once, without animation, before the tapped page opens.
    table.deselectRow(indexPath, false);
    if (indexPath.section == 0) {
        push(new UpdateInfoViewController);
        return;
    }
    const RowModel& row = sectionInfoList.at(indexPath.section).at(indexPath.row);
    const auto* model = std::get_if<std::shared_ptr<MemberCenterCellModel>>(&row);
    if (!model)
        return;
    const QString& title = (*model)->title;
    if (title == QStringLiteral("我的订单")) {
        auto* hub = new MyOrderViewController;
        hub->setChooseOrderType(1);
        push(hub);
    } else if (title == QStringLiteral("我的地址")) {
        push(new AddressListViewController);
    } else if (title == QStringLiteral("我的优惠券")) {
        push(new MyCouponViewController);
    } else if (title == QStringLiteral("申请加盟") || title == QStringLiteral("关于我们")) {
        auto* page = new WebAbountViewController;
        // Both web rows open in WebAbountViewController; the title picks the path, which is joined
        // to Hosts::webBase().
        const QString path = title == QStringLiteral("申请加盟")
                                 ? QStringLiteral("/pages/franchise.html")
                                 : QStringLiteral("/agreement/UserAboutUs/aboutUs.html");
        page->setUrl(QUrl(Hosts::webBase() + path));
        page->setTitleText(title);
        push(page);
    } else if (title == QStringLiteral("用户反馈")) {
        push(new FeedbackViewController);
    } else if (title == QStringLiteral("打分鼓励")) {
        // A desktop has no App Store: the tap says so rather than doing nothing. A toast would be
        // gone before it is read, so the notice waits for the customer.
        if (!Common::sharedInstance().openAppInAppStoreWithAppID(kAppStoreId)) {
            auto* notice =
                new VLAlertView(QStringLiteral("此设备不能打开应用商店"), QStringLiteral("确定"), QString());
            notice->setObjectName(QStringLiteral("noAppStoreNotice"));
            notice->show();
        }
    }
}
