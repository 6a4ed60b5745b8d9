#pragma once

#include "models/RecordProperty.h"
#include "models/VLOrder.h"
#include "orders/OrderListViewController.h"
#include "platform/BarButtonItem.h"

#include <QList>
#include <QPointer>

class OrderHub;
class QLabel;
class QPushButton;
class QVariantAnimation;
class ServiceDoneViewControllerDelegate;

// The service order history, paged: 20 first, then 10 at a time after the last order held. Its
// edit mode chooses rows one by one or all at once and deletes them from the history in one
// request. The hub shows the edit button on its own bar.
class ServiceDoneViewController final : public OrderListViewController {
    Q_OBJECT
public:
    static constexpr int kClearViewHeight = 56;
    static constexpr int kEditMs = 200;
    static inline const QString kCellIdentifier = QStringLiteral("kCellIdentifier");

    // The hub, not owned, outlives the page; it may be null where no hub shows the page.
    explicit ServiceDoneViewController(OrderHub* hub = nullptr, QWidget* parent = nullptr);

    // Not owned; the hub that shows the list outlives it.
    ServiceDoneViewControllerDelegate* delegate = nullptr;
    void setDelegate(ServiceDoneViewControllerDelegate* listDelegate) { delegate = listDelegate; }

    QWidget* clearView = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* allChooseButton = nullptr;
    QLabel* clearLineLabel = nullptr;
    // -56 keeps the edit bar below the page, 0 shows it.
    int clearViewBottomSpace = -kClearViewHeight;
    BarButtonItem rightBarButton;
    bool isEdit = false;
    bool isAllChoose = false;
    // The rows in the order received, and beside each whether it is chosen; always as long.
    RecordList<VLOrder> orderList = makeRecordList<VLOrder>();
    QList<bool> selectCells;
    // The ids of the last delete request.
    QList<qint64> deleteOrderIds;

    void loadNewData() override;
    // Asks for the first page again, and the rows the customer had chosen stay chosen.
    void ordersMovedIn() override;
    void loadMoreData();
    void reloadData();
    void editOrderButtonClick();
    void editButtonClick(int row);
    void allChooseButtonClick();
    void clearButtonClick();
    void backToViewController();

    static QString deleteOrderIdsStringWithArray(const QList<qint64>& ids);

    std::optional<BarButtonItem> hubBarButtonItem() const override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;
    QRect tableFrame() const override;
    int rowCount() const override { return int(orderList->size()); }

private:
    int numberOfRows(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, const IndexPath& indexPath) override;
    int heightForRow(TableView& table, const IndexPath& indexPath) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;

    void setupNavigationItem();
    void initUI();
    void loadFirstPage(bool keepChoices);
    void firstPageArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                          const RecordList<VLOrder>& orders, bool keepChoices);
    void nextPageArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                         const RecordList<VLOrder>& page);
    void deleteOrders(const QList<qint64>& ids);
    void ordersDeleted(const QList<qint64>& ids);
    void leaveEditMode();
    void setClearViewBottomSpace(int space);
    void setAllChoose(bool chosen);
    // Puts the edit button on the bar while there are rows and tells the hub of a change.
    void showRightBarButton(bool shown);
    void layoutClearView();

    OrderHub* m_hub;
    bool m_deleting = false;
    // What the bar shows now, so that the hub hears only of changes.
    bool m_rightShown = false;
    QString m_rightTitle;
    QPointer<QVariantAnimation> m_barAnimation;
};
