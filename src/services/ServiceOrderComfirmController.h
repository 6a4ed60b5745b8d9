#pragma once

#include "app/BackViewController.h"
#include "models/RecordProperty.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "services/ServiceComfirmEditCell.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <memory>

class ChooseDateAndTimeTipMessageView;
class DeleteServiceTipMessageView;
class QLabel;
class QPushButton;
class ServiceCategoryModel;
class ServiceEmptyTipView;
class TableView;
class VLAddress;

// Turns the service selection into a service order: the chosen lines (editable in an edit mode),
// the visit day and time, the service address and a remark. The order goes to the payment sheet;
// whatever the sheet ends with, the app moves to the service order list.
class ServiceOrderComfirmController : public BackViewController,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public EditCellDelegate {
    Q_OBJECT
public:
    static constexpr int kDateTag = 666;
    static constexpr int kTimeTag = 667;
    static constexpr int kAddressTag = 668;
    static constexpr int kRemarkTag = 669;
    static inline const QString kRemarkPlaceholder = QStringLiteral("请输入备注信息");
    static inline const QString kTimePrompt = QStringLiteral("请选择服务时间");
    static inline const QString kDatePrompt = QStringLiteral("请选择服务日期");

    // The local time the visit picker counts its days from and a visit is checked against.
    using Clock = std::function<QDateTime()>;
    static QDateTime now();
    // Replaces the clock; an empty clock brings back the system's.
    static void setClock(Clock clock);

    explicit ServiceOrderComfirmController(QWidget* parent = nullptr);
    ~ServiceOrderComfirmController() override;

    // The catalogue's own list: a line removed here leaves the catalogue's list too.
    RecordList<ServiceCategoryModel> dataSourceArr;
    QString secondId;
    QString addressId;
    QString cityId;
    bool isAddress = false;
    bool isData = false;
    bool isTime = false;
    QString content;
    void setDataSourceArr(RecordList<ServiceCategoryModel> list) { dataSourceArr = std::move(list); }
    void setSecondId(const QString& id) { secondId = id; }

    TableView* categoryListTableView() const { return m_categoryListTableView; }
    QPushButton* editButton() const { return m_editButton; }
    QPushButton* comfirmButton() const { return m_comfirmButton; }
    QLabel* chooseDateLabel() const { return m_chooseDateLabel; }
    QLabel* chooseTimeLabel() const { return m_chooseTimeLabel; }
    QLabel* chooseAddressLabel() const { return m_chooseAddressLabel; }
    QLabel* inputTipMessageLabel() const { return m_inputTipMessageLabel; }
    QLabel* serviceTotalPriceLabel() const { return m_serviceTotalPriceLabel; }
    QLabel* totalMoneyLabel() const { return m_totalMoneyLabel; }
    DeleteServiceTipMessageView* deleteTipView() const;
    ChooseDateAndTimeTipMessageView* chooseDateAndTimeTipView() const;
    ServiceEmptyTipView* emptyView() const;
    QWidget* choiceRow(int tag) const;

    void editCategoryList();
    void clickInTap(int tag);
    void creatOrder();
    // The visit time as the order carries it, from the picker's date and "HH时MM分" texts.
    static QString comeTime(const QString& date, const QString& time);

    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;

    void cellClickedInDeleteButton(ServiceComfirmEditCell& cell, QPushButton* button) override;
    void cellClickedInAddButton(ServiceComfirmEditCell& cell, QPushButton* button,
                                const QString& content) override;
    void cellClickedInReduceButton(ServiceComfirmEditCell& cell, QPushButton* button,
                                   const QString& content) override;
    void cellBeginInputWithContent(ServiceComfirmEditCell& cell, const QString& content) override;
    void cellEndInputWithContent(ServiceComfirmEditCell& cell, const QString& content) override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void basicViewSetup();
    QWidget* makeChoiceRow(int tag, const QString& title, QLabel* valueLabel);
    void setOrderCreatButtonState();
    void updateTotals();
    void chooseAddress(const VLAddress& address);
    void openRemarkPage();
    void removeEntry(const std::shared_ptr<ServiceCategoryModel>& entry);
    void showEmptyViewIfNeeded();
    void endEditing();
    std::shared_ptr<ServiceCategoryModel> entryAt(int row) const;
    void orderReplied(const QJsonObject& reply);
    bool visitHasPassed();
    static void askForNewChoice(QLabel* label, const QString& prompt);
    static void confirmOrderPaymentResult(QPointer<ServiceOrderComfirmController> page);

    TableView* m_categoryListTableView = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_comfirmButton = nullptr;
    QLabel* m_chooseDateLabel = nullptr;
    QLabel* m_chooseTimeLabel = nullptr;
    QLabel* m_chooseAddressLabel = nullptr;
    QLabel* m_inputTipMessageLabel = nullptr;
    QLabel* m_serviceTotalPriceLabel = nullptr;
    QLabel* m_totalMoneyLabel = nullptr;
    QList<QWidget*> m_choiceRows;
    QPointer<DeleteServiceTipMessageView> m_deleteTipView;
    QPointer<ChooseDateAndTimeTipMessageView> m_chooseDateAndTimeTipView;
    QPointer<ServiceEmptyTipView> m_emptyView;
    // An order request on its way; a second tap on create sends nothing.
    bool m_ordering = false;
};
