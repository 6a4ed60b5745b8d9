#include "shopping/ChooseCommunityViewController.h"

#include "api/NetworkManager.h"
#include "app/VLTabbarController.h"
#include "chat/IMDataBaseManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Dispatch.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "ui/VLProgressHUD.h"

#include <QJsonObject>

namespace {

// The store as a chat contact, so that chats with its staff show its name and logo.
ChatUserInfoPtr storeContact(const QJsonObject& shop) {
    return std::make_shared<ChatUserInfo>(
        RecordValue::text(shop.value("id")).value_or(QString()), shop.value("name").toString(),
        NetworkManager::sharedInstance().domainName() + shop.value("logoAttachmentPath").toString());
}

} // namespace

ChooseCommunityViewController::ChooseCommunityViewController(QWidget* parent)
    : RegionListsViewController({"districtList", "communityList", "districtCell", "communityCell"}, parent) {
    setTitle(QStringLiteral("选择小区"));
}

void ChooseCommunityViewController::viewDidLoad() {
    // The same chevron as every other page, not the bar's bare fallback.
    QPointer<ChooseCommunityViewController> self(this);
    navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withImage(imageNamed(QStringLiteral("nav_back")), [self] {
            if (self && self->navigationController())
                self->navigationController()->popViewControllerAnimated(true);
        }));
    basicSetup();
    districtDataRequest();
}

void ChooseCommunityViewController::districtDataRequest() {
    QPointer<ChooseCommunityViewController> self(this);
    Load load;
    load.send = [cityId = m_cityId](NetworkManager::ListSuccess<SMCityModel> success,
                                    NetworkManager::Failure failure) {
        NetworkManager::sharedInstance().networkerQueryDistrictListWithCityId(cityId, std::move(success),
                                                                              std::move(failure));
    };
    load.again = [self] {
        if (self)
            self->districtDataRequest();
    };
    load.firstRowPosition = TableView::ScrollPosition::Bottom;
    loadRegions(load);
}

void ChooseCommunityViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (&tableView == leftList()) {
        // Only looked at: the county becomes the app's with a community chosen in it.
        m_selectedLeftIndex = indexPath.row;
        rightList()->reloadData();
        return;
    }
    chooseCommunity(indexPath.row);
}

void ChooseCommunityViewController::chooseCommunity(int row) {
    m_chosenCounty = selectedRegion();
    m_chosenCommunity = m_chosenCounty->childCityList->at(row);
    m_selectedRightIndex = row;
    shopInformationData();
}

void ChooseCommunityViewController::shopInformationData() {
    VLProgressHUD::showLoadingText(QStringLiteral("商铺信息加载中..."));
    const auto county = m_chosenCounty;
    const auto community = m_chosenCommunity;
    if (!county || !community || community->cityId.isNull()) {
        VLProgressHUD::showFailureText(QStringLiteral("商品信息尚未请求到！"));
        return;
    }
    m_shopModel = std::make_shared<HomeViewCakeFlowerModel>();
    QPointer<ChooseCommunityViewController> self(this);
    NetworkManager::sharedInstance().networkerQueryShopInformationByDistrictId(
        community->cityId.toLongLong(),
        [self, county, community](const QJsonObject& reply) {
            if (self)
                self->shopInformationArrived(reply, county, community);
        },
        [](const HttpError&) { VLProgressHUD::showFailureText(QStringLiteral("网络错误，请重试")); });
}

void ChooseCommunityViewController::shopInformationArrived(const QJsonObject& reply,
                                                           const std::shared_ptr<SMCityModel>& county,
                                                           const std::shared_ptr<SMCityModel>& community) {
    if (!NetworkManager::succeeded(reply)) {
        VLProgressHUD::showFailureText(QStringLiteral("小区商铺信息请求失败！"));
        return;
    }
    const QJsonObject shop = reply.value("datas").toObject().value("shop").toObject();
    m_shopModel->setValuesForKeysWithDictionary(shop);
    // The community becomes the app's only with its store and its county, all at once: one that
    // cannot be kept leaves the last community, its store and its county as they were, on screen
    // and on disk, so that the community shown and the store sold from are never two.
    if (!Global::keepCommunityChoice(county, community, m_shopModel)) {
        VLProgressHUD::showFailureText(QStringLiteral("小区信息保存失败！"));
        return;
    }
    const ChatUserInfoPtr contact = storeContact(shop);
    dispatchGlobal([contact] { IMDataBaseManager::shareInstance().insertUserToDB(contact); });
    VLProgressHUD::hide();

    Global& global = Global::sharedInstance();
    global.rootTabBarController = new VLTabbarController;

    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The announcement may come back after the shell is up; the friend row needs nothing else.
    NetworkManager::sharedInstance().callServerAndIMSendMessageWithDistrictId(
        defaults.stringForKey(kSelectdCommunityId).toLongLong(), defaults.stringForKey(kSelectdCommunityName),
        [contact](const QJsonObject&) {
            dispatchGlobal([contact] { IMDataBaseManager::shareInstance().insertFriendToDB(contact); });
        },
        {});

    // Over the screens that led here, which stay underneath; every later choice adds one more shell.
    ViewController* presenter = navigationController();
    (presenter ? presenter : this)->presentViewController(global.rootTabBarController, true, {});
    rightList()->reloadData();
}
