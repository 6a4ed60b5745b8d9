/*
 * Runs a two-list region picker: the left list shows every region in m_dataSourceArr, and the
 * right list shows the child cities of the region at m_selectedLeftIndex. basicSetup builds both
 * lists and must run before loadRegions, whose reply fills the data, reloads both lists and
 * selects the first region. Both lists share this object as data source and delegate, and each
 * callback tells them apart by comparing the table's address with m_leftList.
 */
#include "shopping/RegionListsViewController.h"

#include "api/NetworkManager.h"
#include "shopping/SMCityShowCell.h"
#include "shopping/SMProvinceCell.h"
#include "ui/LoadingStatusView.h"
#include "ui/UIColorHex.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>

namespace {

constexpr int kRowHeight = 50;
constexpr int kLeftListWidth = 110;

} // namespace

RegionListsViewController::RegionListsViewController(Names names, QWidget* parent)
    : ViewController(parent), m_names(std::move(names)), m_dataSourceArr(makeRecordList<SMCityModel>()) {}

void RegionListsViewController::basicSetup() {
    // The selection starts at the first region, so the right list shows that region's children
    // once data arrives.
    m_selectedLeftIndex = 0;
    m_selectedRightIndex = 0;
    m_leftList = new TableView(this);
    m_leftList->setObjectName(m_names.leftList);
    m_rightList = new TableView(this);
    m_rightList->setObjectName(m_names.rightList);
    m_leftList->setFixedWidth(kLeftListWidth);
    for (TableView* list : {m_leftList, m_rightList}) {
        list->setRowHeight(kRowHeight);
        // Both cells draw their own look of a separator (or none).
        list->setSeparatorStyle(TableView::SeparatorStyle::None);
        list->setDataSource(this);
        list->setDelegate(this);
    }
    m_leftList->setBackgroundColor(colorWithHexString("#eff4f7", 1));
    m_rightList->setBackgroundColor(Qt::white);

    const QString leftCell = m_names.leftCell;
    const QString rightCell = m_names.rightCell;
    // The factories build the cell types that cellForRow casts to, under the same identifiers it
    // dequeues by.
    m_leftList->registerCell(leftCell, [leftCell] { return new SMProvinceCell(leftCell); });
    m_rightList->registerCell(rightCell, [rightCell] { return new SMCityShowCell(rightCell); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_leftList);
    layout->addWidget(m_rightList, 1);
}

std::shared_ptr<SMCityModel> RegionListsViewController::selectedRegion() const {
    // An out-of-range index, as on an empty list, gives null, which numberOfRows turns into zero
    // rows on the right.
    if (m_selectedLeftIndex < 0 || m_selectedLeftIndex >= m_dataSourceArr->size())
        return nullptr;
    return m_dataSourceArr->at(m_selectedLeftIndex);
}

int RegionListsViewController::numberOfRows(TableView& tableView, int section) {
    Q_UNUSED(section);
    if (&tableView == m_leftList)
        return static_cast<int>(m_dataSourceArr->size());
    const auto region = selectedRegion();
    return region && region->childCityList ? static_cast<int>(region->childCityList->size()) : 0;
}

TableViewCell* RegionListsViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (&tableView == m_leftList) {
        auto* cell = static_cast<SMProvinceCell*>(tableView.dequeueReusableCell(m_names.leftCell));
        cell->showProvinceLabel()->setText(m_dataSourceArr->at(indexPath.row)->name);
        return cell;
    }
    auto* cell = static_cast<SMCityShowCell*>(tableView.dequeueReusableCell(m_names.rightCell));
    cell->cityNameShowLabel()->setText(selectedRegion()->childCityList->at(indexPath.row)->name);
    return cell;
}

int RegionListsViewController::heightForRow(TableView& tableView, const IndexPath& indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    return kRowHeight;
}

void RegionListsViewController::loadRegions(const Load& load) {
    // A retry drops this cover and the next load lays a new one, so one cover at most stays.
    auto* loading = new LoadingStatusView;
    // QPointer lets each callback check whether the screen or the cover was deleted before it
    // runs.
    QPointer<RegionListsViewController> self(this);
    QPointer<LoadingStatusView> cover(loading);
    loading->setTryAgainClick([self, cover, again = load.again] {
        if (!self)
            return;
        if (cover)
            cover->deleteLater();
        again();
    });
    loading->showLoadingToView(view());
    // The list is replaced before sending, so the old regions are gone while the cover shows.
    m_dataSourceArr = makeRecordList<SMCityModel>();

    load.send(
        [self, cover, load](const QJsonObject& reply, const RecordList<SMCityModel>& regions) {
            if (!self)
                return;
            // A reply the server marks as failed leaves the list empty and puts the cover into its
            // network-error state, from which a retry can start.
            if (!NetworkManager::succeeded(reply)) {
                if (cover)
                    cover->showNetworkError();
                return;
            }
            if (load.received)
                load.received(reply);
            if (cover)
                cover->showSuccess();
            // Both lists reload, since the right one reads its rows from the selected region.
            self->m_dataSourceArr->append(*regions);
            self->m_leftList->reloadData();
            self->m_rightList->reloadData();
            // With no regions nothing is selected, and the right list stays empty.
            if (self->m_dataSourceArr->isEmpty())
                return;
            self->m_leftList->selectRow({0, 0}, true, load.firstRowPosition);
        },
        [self, cover](const HttpError&) {
            if (self && cover)
                cover->showNetworkError();
        });
}
