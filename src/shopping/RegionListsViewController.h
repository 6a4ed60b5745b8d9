#pragma once

#include "api/NetworkManager.h"
#include "models/SMCityModel.h"
#include "platform/TableView.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "platform/ViewController.h"

#include <QPointer>
#include <functional>

class LoadingStatusView;

// What the city and the community screens share: a list of regions on the left, the children of
// the chosen one on the right, both filled by one request that covers the page while it runs.
class RegionListsViewController : public ViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate {
    Q_OBJECT
public:
    // The regions of the left list, in server order; replaced by a new list at each load.
    RecordList<SMCityModel> dataSourceArr() const { return m_dataSourceArr; }

    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;

protected:
    struct Names {
        QString leftList;
        QString rightList;
        QString leftCell;
        QString rightCell;
    };
    using Request = std::function<void(NetworkManager::ListSuccess<SMCityModel>, NetworkManager::Failure)>;
    struct Load {
        Request send;
        // Runs the screen's own request again after the customer asks to retry.
        std::function<void()> again;
        // Run on an accepted reply, before the cover goes.
        std::function<void(const QJsonObject& reply)> received;
        TableView::ScrollPosition firstRowPosition = TableView::ScrollPosition::Top;
    };

    RegionListsViewController(Names names, QWidget* parent);

    TableView* leftList() const { return m_leftList; }
    TableView* rightList() const { return m_rightList; }
    // The region whose children the right list shows, or nothing while there is none.
    std::shared_ptr<SMCityModel> selectedRegion() const;
    qint64 m_selectedLeftIndex = 0;
    qint64 m_selectedRightIndex = 0;

    void basicSetup();
    void loadRegions(const Load& load);

private:
    Names m_names;
    TableView* m_leftList = nullptr;
    TableView* m_rightList = nullptr;
    RecordList<SMCityModel> m_dataSourceArr;
};
