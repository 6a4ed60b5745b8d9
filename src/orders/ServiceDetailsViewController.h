#pragma once

#include "app/BackViewController.h"
#include "models/RecordProperty.h"
#include "models/VLOrder.h"
#include "platform/BarButtonItem.h"
#include "platform/TableViewDataSource.h"

#include <QJsonObject>
#include <array>
#include <functional>
#include <memory>

class LoadingStatusView;
class QLabel;
class QPushButton;
class ScrollView;
class TableView;

// One service order in full, fetched again from the server: number, address,
// visit, contact, remark, lines, total and a progress of five steps, with the
// worker once one is assigned. An unpaid order can be paid or cancelled here, a
// completed one reviewed; the worker and the hotline can be called. The opener
// hears of an accepted cancel through its completion; a payment is announced to
// both service order lists.
class ServiceDetailsViewController final : public BackViewController, private TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kLineHeight = 70;
    static constexpr int kBottomSpace = 58;
    static constexpr int kStepViewHeight = 80;
    // From the worker's assignment on, the progress block also shows the worker.
    static constexpr int kStepViewHeightWithWorker = 130;
    static constexpr int kClassifyTopSpace = 6;
    static constexpr QSize kStepIconSize{30, 30};
    static constexpr QSize kArrowSize{7, 12};
    static inline const QString kReuseIdentifier = QStringLiteral("CategoryTableViewCell3");

    explicit ServiceDetailsViewController(QWidget* parent = nullptr);
    ~ServiceDetailsViewController() override;

    // Set before the push: at least the order's id.
    std::shared_ptr<VLOrder> order;
    void setOrder(std::shared_ptr<VLOrder> serviceOrder) { order = std::move(serviceOrder); }
    // Only the unfinished list hands one in: a finished order cannot be
    // cancelled.
    std::function<void()> cancelOrderCompletion;
    void setCancelOrderCompletion(std::function<void()> block) { cancelOrderCompletion = std::move(block); }

    RecordList<VLOrderCategory> categroyList = makeRecordList<VLOrderCategory>();
    BarButtonItem rightBarButtonItem;
    LoadingStatusView* loadingStatusView = nullptr;
    int stepViewHeight = kStepViewHeight;
    int mainViewBottomSpace = 0;
    int stepViewHeightConstraint = kStepViewHeight;
    int classifyViewTopSpaceConstraint = kClassifyTopSpace;
    int tableViewHeightConstraint = 0;

    ScrollView* mainScrollView = nullptr;
    QWidget* mainView = nullptr;
    QWidget* infomationView = nullptr;
    QWidget* stepView = nullptr;
    QWidget* classifyView = nullptr;
    QWidget* opinionView = nullptr;
    TableView* tableView = nullptr;
    QLabel* cancelOrderLabel = nullptr;
    QLabel* orderNumberLabel = nullptr;
    QLabel* addressLabel = nullptr;
    QLabel* dateLabel = nullptr;
    QLabel* usernameLabel = nullptr;
    QLabel* userPhoneLabel = nullptr;
    QLabel* descrLabel = nullptr;
    QLabel* personnelNameLabel = nullptr;
    QLabel* amountLabel = nullptr;
    QPushButton* personnelPhoneButton = nullptr;
    QPushButton* confirmCompletionButton = nullptr;
    QPushButton* payButton = nullptr;
    std::array<QLabel*, 5> stepLabels{};
    std::array<QLabel*, 5> stepImageViews{};
    std::array<QLabel*, 4> arrowImageViews{};

    void loadData();
    void displayInfo();
    void setProcessWithStep(qint64 step);
    void resetMainViewHeight();

    void cancelOrderItemClick();
    void payButtonClick();
    void confirmCompletionButtonClick();
    void callPersonnelPhoneButtonClick();
    void opinionViewTapGesture();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;

    void initUI();
    void loadingSuccess();
    void loadingError();
    void detailArrived(const QJsonObject& reply);
    void setStep(int index, bool lit);
    void layoutMainView();
    void cancelOrder();

    bool m_requesting = false;
};
