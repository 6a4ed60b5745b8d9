/*
 * Shows two linked lists, provinces on the left and the cities of the chosen province on the
 * right, filled from one city-list request through the shared region-list base. Picking a province
 * only redraws the city list. Picking a city pushes the community chooser for that city's id. The
 * same request also stores the image URL prefix that other pages put before picture paths.
 */
#include "shopping/CHooseCityViewController.h"

#include "core/UserDefaultsKeys.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "shopping/ChooseCommunityViewController.h"

#include <QJsonValue>

CHooseCityViewController::CHooseCityViewController(QWidget* parent)
    : RegionListsViewController({"ProvinceList", "CityList", "provinceCell", "cityCell"}, parent) {
    setTitle(QStringLiteral("选择城市"));
}

void CHooseCityViewController::viewDidLoad() {
    basicSetup();
    cityDataRequest();
}

void CHooseCityViewController::viewWillAppear(bool animated) {
    RegionListsViewController::viewWillAppear(animated);
    // Each time the page appears, the city list is redrawn for the current province.
    rightList()->reloadData();
}

void CHooseCityViewController::cityDataRequest() {
    // Guards the retry: a retry that fires after the page is gone does nothing.
    QPointer<CHooseCityViewController> self(this);
    Load load;
    load.send = [](NetworkManager::ListSuccess<SMCityModel> success, NetworkManager::Failure failure) {
        NetworkManager::sharedInstance().networkerQueryCityListWhilesuccess(std::move(success),
                                                                            std::move(failure));
    };
    load.again = [self] {
        if (self)
            self->cityDataRequest();
    };
    // Every image URL of the app starts with this prefix; a reply without one leaves no stale prefix.
    load.received = [](const QJsonObject& reply) {
        const QJsonValue prefix = reply.value("imgPrefix");
        if (prefix.isString())
            UserDefaults::standardUserDefaults().setString(kVLImagePrefix, prefix.toString());
        else
            UserDefaults::standardUserDefaults().removeObjectForKey(kVLImagePrefix);
    };
    loadRegions(load);
}

void CHooseCityViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (&tableView == leftList()) {
        // The index is stored before the reload so the city list is redrawn for the newly picked
        // province.
        m_selectedLeftIndex = indexPath.row;
        rightList()->reloadData();
        return;
    }
    m_selectedRightIndex = indexPath.row;
    NavigationController* navigation = navigationController();
    // Without a navigation controller the tap is only recorded and no page is created.
    if (!navigation)
        return;
    auto* community = new ChooseCommunityViewController;
    // selectedRegion() is the province picked on the left; the tapped row indexes its
    // childCityList.
    community->setCityId(selectedRegion()->childCityList->at(indexPath.row)->cityId);
    navigation->pushViewController(community, true);
}
