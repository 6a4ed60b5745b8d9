#pragma once

#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "platform/ViewController.h"

#include <QList>
#include <memory>
#include <variant>

class InfomationCellModel;
class MemberCenterCellModel;
class TableView;

// The root of the me tab: the logged-in customer on top, then the rows that open the orders,
// addresses, coupons, the franchise form, feedback, the about page and the App Store. It also
// makes the jump to the order list that a finished payment asks for.
class MemberCenterViewController : public ViewController,
                                   private TableViewDataSource,
                                   private TableViewDelegate {
    Q_OBJECT
public:
    using RowModel =
        std::variant<std::shared_ptr<InfomationCellModel>, std::shared_ptr<MemberCenterCellModel>>;

    static inline const QString kAppStoreId = QStringLiteral("1067383285");
    static constexpr int kGotoOrderDelayMs = 200;

    explicit MemberCenterViewController(QWidget* parent = nullptr);
    ~MemberCenterViewController() override;

    TableView* tableView = nullptr;
    QList<QList<RowModel>> sectionInfoList;

    void loadData();
    void initUI();
    void gotoOrderViewController();
    void gotoMyOrderVC();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    int numberOfSections(TableView& tableView) override;
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForHeader(TableView& tableView, int section) override;
    int heightForFooter(TableView& tableView, int section) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

    void push(ViewController* page);
};
