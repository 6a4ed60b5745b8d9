#pragma once

#include "models/HomeViewCakeFlowerModel.h"
#include "shopping/RegionListsViewController.h"

// "选择小区": the counties of one city and the communities of the chosen county. Choosing a
// community loads its store; once the store is had, the community, its county and its store
// become the app's and a new tab shell starts on them.
class ChooseCommunityViewController : public RegionListsViewController {
    Q_OBJECT
public:
    explicit ChooseCommunityViewController(QWidget* parent = nullptr);

    // The 8-character city code whose counties are listed; set before the screen loads.
    QString cityId() const { return m_cityId; }
    void setCityId(const QString& cityId) { m_cityId = cityId; }

    qint64 selectedDistrictIndex() const { return m_selectedLeftIndex; }
    qint64 selectedCommunityIndex() const { return m_selectedRightIndex; }
    // The store of the community being chosen, while its request runs and after it.
    std::shared_ptr<HomeViewCakeFlowerModel> shopModel() const { return m_shopModel; }

    void districtDataRequest();
    void shopInformationData();
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void chooseCommunity(int row);
    void shopInformationArrived(const QJsonObject& reply, const std::shared_ptr<SMCityModel>& county,
                                const std::shared_ptr<SMCityModel>& community);

    QString m_cityId;
    std::shared_ptr<HomeViewCakeFlowerModel> m_shopModel;
    // The county and community last tapped, whose store is asked for.
    std::shared_ptr<SMCityModel> m_chosenCounty;
    std::shared_ptr<SMCityModel> m_chosenCommunity;
};
