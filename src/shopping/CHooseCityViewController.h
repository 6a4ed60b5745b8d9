#pragma once

#include "shopping/RegionListsViewController.h"

// "选择城市": the provinces where the service is open, and the open cities of the chosen one. A
// city leads on to the choice of its community.
class CHooseCityViewController : public RegionListsViewController {
    Q_OBJECT
public:
    explicit CHooseCityViewController(QWidget* parent = nullptr);

    qint64 selectedProvinceIndex() const { return m_selectedLeftIndex; }
    qint64 selectedCityIndex() const { return m_selectedRightIndex; }

    void cityDataRequest();
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
