#include "shopping/ChooseCommunityViewController.h"

#include "api/NetworkManager.h"
#include "app/VLTabbarController.h"
#include "chat/IMDataBaseManager.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Dispatch.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "ui/VLProgressHUD.h"

#include <QJsonObject>

namespace {

const QString kCommunityNoticeKey = QStringLiteral("selectedCommunityNotice");

// A value that is not there takes its key away, so no reader finds the last community's value.
void setValueForKey(const QString& value, const QString& key) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (value.isNull())
        defaults.removeObjectForKey(key);
    else
        defaults.setString(key, value);
}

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
    // The county shown first is the app's county from now on, even if no community is chosen.
    load.filled = [self] {
        CacheManager::sharedInstance().saveCommunityInfo(self->dataSourceArr()->first());
    };
    load.firstRowPosition = TableView::ScrollPosition::Bottom;
    loadRegions(load);
}

void ChooseCommunityViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (&tableView == leftList()) {
        m_selectedLeftIndex = indexPath.row;
        rightList()->reloadData();
        CacheManager::sharedInstance().saveCommunityInfo(selectedRegion());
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

// The community becomes the app's only with its store: a community whose store cannot be had
// leaves the last community and its store as they were, on screen and on disk, so that the
// community shown and the store sold from are never two.
void ChooseCommunityViewController::keepCommunity(const std::shared_ptr<SMCityModel>& county,
                                                  const std::shared_ptr<SMCityModel>& community) {
    setValueForKey(county->cityId, kUDKeyCurrentCountyId);
    setValueForKey(community->cityId, kUDKeyCurrentDistrictId);
    setValueForKey(community->name, kUDKeyCurrentDistrictName);
    setValueForKey(community->name, kSelectdCommunityName);
    setValueForKey(community->cityId, kSelectdCommunityId);
    setValueForKey(community->cmDescription, kCommunityNoticeKey);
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
        [](const HttpError&) { VLProgressHUD::hide(); });
}

void ChooseCommunityViewController::shopInformationArrived(const QJsonObject& reply,
                                                           const std::shared_ptr<SMCityModel>& county,
                                                           const std::shared_ptr<SMCityModel>& community) {
    if (!NetworkManager::succeeded(reply)) {
        VLProgressHUD::showFailureText(QStringLiteral("小区商铺信息请求失败！"));
        return;
    }
    const QJsonObject shop = reply.value("datas").toObject().value("shop").toObject();
    const ChatUserInfoPtr contact = storeContact(shop);
    dispatchGlobal([contact] { IMDataBaseManager::shareInstance().insertUserToDB(contact); });
    VLProgressHUD::hide();

    keepCommunity(county, community);
    m_shopModel->setValuesForKeysWithDictionary(shop);
    Global::keepCommunityStore(m_shopModel, community->cityId);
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
