/*
 * Builds the order confirmation page: a table of the selected service lines, a total row, four
 * tappable choice rows for date, time, address and remark, and a bottom bar with the payable
 * amount and the create button. Edit cells call back through the delegate methods, which write
 * each quantity change into the shared line models and recompute the totals. The create button is
 * enabled only while the address, date and time flags are all set. creatOrder then rechecks the
 * visit time, sends the lines that have a quantity, and turns the reply into the payment sheet, an
 * unpaid-order alert or a failure text. The overlays and the empty view exist only after
 * basicViewSetup, so viewDidLoad must run before any tap or cell callback.
 */
#include "services/ServiceOrderComfirmController.h"

#include "api/NetworkManager.h"
#include "app/VLTabbarController.h"
#include "core/Global.h"
#include "member/PaymentChooseView.h"
#include "member/ServiceAddressViewController.h"
#include "models/ServiceCategoryModel.h"
#include "models/VLAddress.h"
#include "orders/AddTipMessageViewController.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/TableView.h"
#include "platform/WidgetTag.h"
#include "services/ChooseDateAndTimeTipMessageView.h"
#include "services/DeleteServiceTipMessageView.h"
#include "services/ServiceComfirmNormalCell.h"
#include "services/ServiceCountStepper.h"
#include "services/ServiceSelection.h"
#include "ui/ServiceEmptyTipView.h"
#include "ui/UIColorHex.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed values passed on as they stand: to the order request, to the payment sheet, and to the
// hand-off that opens the order list tab.
constexpr int kServiceOrderSource = 2;
constexpr int kServiceOrderType = 0;
constexpr int kServiceOrderListState = 2;
constexpr int kMemberTabIndex = 3;

// Grey for both chosen values and untouched prompts. The picker blocks restore it after
// askForNewChoice has turned a label red.
const QString kChosenValueStyle = QStringLiteral("font-size: 14px; color: #747474;");
// A choice that cannot stand any more asks for a new one in the colour of the prices.
const QString kChoiceNeededStyle = QStringLiteral("font-size: 14px; color: #f25b4b;");

// Plain text format shows an address or remark literally even if it contains markup characters.
QLabel* valueLabel(const QString& name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(kChosenValueStyle);
    return label;
}

// One clock shared by every page, held in a function-local static. It starts empty, so now() falls
// back to the system time.
ServiceOrderComfirmController::Clock& confirmationClock() {
    static ServiceOrderComfirmController::Clock clock;
    return clock;
}

} // namespace

ServiceOrderComfirmController::ServiceOrderComfirmController(QWidget* parent) : BackViewController(parent) {}

QDateTime ServiceOrderComfirmController::now() {
    return confirmationClock() ? confirmationClock()() : QDateTime::currentDateTime();
}

// The new clock applies to every page at once. A picker that already exists keeps the time it was
// built with; only visitHasPassed reads the clock again on each create.
void ServiceOrderComfirmController::setClock(Clock clock) {
    confirmationClock() = std::move(clock);
}

// Detaching the data source stops the table, which outlives this destructor body as a child, from
// calling back into the page while it is torn down. Deleting through data() does nothing if an
// overlay is already gone.
ServiceOrderComfirmController::~ServiceOrderComfirmController() {
    if (m_categoryListTableView)
        m_categoryListTableView->setDataSource(nullptr);
    // Both overlays sit on the window, not on this page, and their blocks reach into it.
    delete m_deleteTipView.data();
    delete m_chooseDateAndTimeTipView.data();
}

// An empty list replaces a missing one, so every later dereference of dataSourceArr in this page
// is sound. The button state is set after setup, so it starts disabled and grey while all three
// flags are false.
void ServiceOrderComfirmController::viewDidLoad() {
    BackViewController::viewDidLoad();
    if (!dataSourceArr)
        dataSourceArr = makeRecordList<ServiceCategoryModel>();
    setTitle(QStringLiteral("确认订单"));
    basicViewSetup();
    setOrderCreatButtonState();
}

// The tag is stored on the row and in its object name. The name lets the stylesheet selector match
// this row only, not its labels. Registering the row in m_choiceRows is what lets eventFilter turn
// a tap on it into clickInTap(tag).
QWidget* ServiceOrderComfirmController::makeChoiceRow(int tag, const QString& title, QLabel* value) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("choiceRow%1").arg(tag));
    WidgetTag::setTag(row, tag);
    row->setFixedHeight(44);
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(
        QStringLiteral("#choiceRow%1 { background: white; border-bottom: 1px solid #eeeeee; }").arg(tag));
    auto* titleLabel = new QLabel(title);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 15px; color: #333333;"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(15, 0, 15, 0);
    layout->addWidget(titleLabel);
    layout->addWidget(value, 1);
    row->installEventFilter(this);
    m_choiceRows.append(row);
    return row;
}

DeleteServiceTipMessageView* ServiceOrderComfirmController::deleteTipView() const {
    return m_deleteTipView;
}

ChooseDateAndTimeTipMessageView* ServiceOrderComfirmController::chooseDateAndTimeTipView() const {
    return m_chooseDateAndTimeTipView;
}

ServiceEmptyTipView* ServiceOrderComfirmController::emptyView() const {
    return m_emptyView;
}

// Linear search over the four rows; an unknown tag gives nullptr.
QWidget* ServiceOrderComfirmController::choiceRow(int tag) const {
    for (QWidget* row : m_choiceRows)
        if (WidgetTag::tag(row) == tag)
            return row;
    return nullptr;
}

void ServiceOrderComfirmController::basicViewSetup() {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ServiceOrderComfirmController { background: #eff4f7; }"));

    auto* listHeader = new QWidget;
    listHeader->setObjectName(QStringLiteral("listHeader"));
    listHeader->setFixedHeight(40);
    listHeader->setAttribute(Qt::WA_StyledBackground);
    listHeader->setStyleSheet(
        QStringLiteral("#listHeader { background: white; border-bottom: 1px solid #dddddd; }"));
    auto* listTitle = new QLabel(QStringLiteral("服务项目"));
    listTitle->setStyleSheet(QStringLiteral("font-size: 15px; color: #333333;"));
    m_editButton = new QPushButton(QStringLiteral("编辑"));
    m_editButton->setObjectName(QStringLiteral("editButton"));
    // The checked state is the edit mode that cellForRow and clickInTap read. clicked fires after
    // the toggle, so editCategoryList sees the new state.
    m_editButton->setCheckable(true);
    m_editButton->setFocusPolicy(Qt::NoFocus);
    m_editButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; color: #1a9ef2; font-size: 15px; }"));
    connect(m_editButton, &QPushButton::clicked, this, &ServiceOrderComfirmController::editCategoryList);
    auto* headerLayout = new QHBoxLayout(listHeader);
    headerLayout->setContentsMargins(15, 0, 15, 0);
    headerLayout->addWidget(listTitle, 1);
    headerLayout->addWidget(m_editButton);

    m_categoryListTableView = new TableView;
    m_categoryListTableView->setObjectName(QStringLiteral("categoryListTableView"));
    m_categoryListTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_categoryListTableView->registerCell(ServiceComfirmNormalCell::kReuseIdentifier,
                                          [] { return new ServiceComfirmNormalCell; });
    m_categoryListTableView->registerCell(ServiceComfirmEditCell::kReuseIdentifier,
                                          [] { return new ServiceComfirmEditCell; });
    m_categoryListTableView->setDataSource(this);
    m_categoryListTableView->setDelegate(this);
    // Dragging the list clears focus, so a quantity field being typed into ends its edit before
    // rows move.
    connect(m_categoryListTableView, &ScrollView::willBeginDragging, this,
            &ServiceOrderComfirmController::endEditing);

    auto* totalRow = new QWidget;
    totalRow->setObjectName(QStringLiteral("totalRow"));
    totalRow->setFixedHeight(40);
    totalRow->setAttribute(Qt::WA_StyledBackground);
    totalRow->setStyleSheet(QStringLiteral("#totalRow { background: white; }"));
    auto* totalTitle = new QLabel(QStringLiteral("合计："));
    totalTitle->setStyleSheet(QStringLiteral("font-size: 14px; color: #333333;"));
    m_serviceTotalPriceLabel = new QLabel;
    m_serviceTotalPriceLabel->setObjectName(QStringLiteral("serviceTotalPriceLabel"));
    m_serviceTotalPriceLabel->setStyleSheet(QStringLiteral("font-size: 15px; color: #f25b4b;"));
    auto* totalLayout = new QHBoxLayout(totalRow);
    totalLayout->setContentsMargins(15, 0, 15, 0);
    totalLayout->addStretch(1);
    totalLayout->addWidget(totalTitle);
    totalLayout->addWidget(m_serviceTotalPriceLabel);

    m_chooseDateLabel = valueLabel(QStringLiteral("chooseDateLabel"), kDatePrompt);
    m_chooseTimeLabel = valueLabel(QStringLiteral("chooseTimeLabel"), kTimePrompt);
    m_chooseAddressLabel = valueLabel(QStringLiteral("chooseAddressLabel"), QStringLiteral("请选择服务地址"));
    m_chooseAddressLabel->setWordWrap(true);
    m_inputTipMessageLabel = valueLabel(QStringLiteral("inputTipMessageLabel"), kRemarkPlaceholder);

    auto* bottomView = new QWidget;
    bottomView->setObjectName(QStringLiteral("bottomView"));
    bottomView->setFixedHeight(49);
    bottomView->setAttribute(Qt::WA_StyledBackground);
    bottomView->setStyleSheet(
        QStringLiteral("#bottomView { background: white; border-top: 1px solid #dddddd; }"));
    auto* payTitle = new QLabel(QStringLiteral("实付款："));
    payTitle->setStyleSheet(QStringLiteral("font-size: 15px; color: #333333;"));
    m_totalMoneyLabel = new QLabel;
    m_totalMoneyLabel->setObjectName(QStringLiteral("totalMoneyLabel"));
    m_totalMoneyLabel->setStyleSheet(QStringLiteral("font-size: 17px; color: #f25b4b;"));
    m_comfirmButton = new QPushButton(QStringLiteral("确认下单"));
    m_comfirmButton->setObjectName(QStringLiteral("comfirmButton"));
    m_comfirmButton->setFixedSize(120, 49);
    connect(m_comfirmButton, &QPushButton::clicked, this, &ServiceOrderComfirmController::creatOrder);
    auto* bottomLayout = new QHBoxLayout(bottomView);
    bottomLayout->setContentsMargins(15, 0, 0, 0);
    bottomLayout->setSpacing(0);
    bottomLayout->addWidget(payTitle);
    bottomLayout->addWidget(m_totalMoneyLabel, 1);
    bottomLayout->addWidget(m_comfirmButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(listHeader);
    layout->addWidget(m_categoryListTableView, 1);
    layout->addWidget(totalRow);
    layout->addSpacing(8);
    layout->addWidget(makeChoiceRow(kDateTag, QStringLiteral("服务日期"), m_chooseDateLabel));
    layout->addWidget(makeChoiceRow(kTimeTag, QStringLiteral("服务时间"), m_chooseTimeLabel));
    layout->addWidget(makeChoiceRow(kAddressTag, QStringLiteral("服务地址"), m_chooseAddressLabel));
    layout->addWidget(makeChoiceRow(kRemarkTag, QStringLiteral("备注"), m_inputTipMessageLabel));
    layout->addSpacing(8);
    layout->addWidget(bottomView);

    // Needs dataSourceArr set, which viewDidLoad ensures before calling this.
    updateTotals();

    // Both overlays are built without a parent, covering the page size plus 64 px of height. The
    // picker gets now() once here, so its days count from when the page was built.
    m_deleteTipView = new DeleteServiceTipMessageView(QRect(0, 0, width(), height() + 64));
    m_chooseDateAndTimeTipView =
        new ChooseDateAndTimeTipMessageView(QRect(0, 0, width(), height() + 64), now());
    // Each block checks the page pointer, so a pick arriving after the page is gone does nothing.
    // A pick sets its flag, restores the grey style that askForNewChoice may have replaced, and
    // re-evaluates the create button.
    QPointer<ServiceOrderComfirmController> self(this);
    m_chooseDateAndTimeTipView->setDBlock([self](const QString& date) {
        if (!self)
            return;
        self->isData = true;
        self->m_chooseDateLabel->setStyleSheet(kChosenValueStyle);
        self->m_chooseDateLabel->setText(date);
        self->setOrderCreatButtonState();
    });
    m_chooseDateAndTimeTipView->setTBlock([self](const QString& time) {
        if (!self)
            return;
        self->isTime = true;
        self->m_chooseTimeLabel->setStyleSheet(kChosenValueStyle);
        self->m_chooseTimeLabel->setText(time);
        self->setOrderCreatButtonState();
    });

    // A hidden child of the page, shown by showEmptyViewIfNeeded once the last line is removed.
    // Its block leaves the page.
    m_emptyView = new ServiceEmptyTipView(rect(), this);
    m_emptyView->setObjectName(QStringLiteral("emptyView"));
    m_emptyView->hide();
    m_emptyView->setBlock([self] {
        if (self && self->navigationController())
            self->navigationController()->popViewControllerAnimated(true);
    });
}

// The remark is optional; for example, with an address and date chosen but no time, the button
// stays disabled and grey.
void ServiceOrderComfirmController::setOrderCreatButtonState() {
    const bool ready = isAddress && isData && isTime;
    m_comfirmButton->setEnabled(ready);
    m_comfirmButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; border: none; }")
            .arg(ready ? QStringLiteral("#1a9ef2") : QStringLiteral("#dddddd")));
}

// Formats to two decimals, so a total of 12.5 shows as "12.50" in both labels.
void ServiceOrderComfirmController::updateTotals() {
    // Always from the lines themselves, so no sequence of edits can make the total drift.
    const QString text = QString::asprintf("%.2f", ServiceSelection::total(*dataSourceArr));
    m_serviceTotalPriceLabel->setText(text);
    m_totalMoneyLabel->setText(text);
}

// Gives null for a missing list or an out-of-range row, so a callback from a cell whose row was
// removed does nothing.
std::shared_ptr<ServiceCategoryModel> ServiceOrderComfirmController::entryAt(int row) const {
    return dataSourceArr && row >= 0 && row < dataSourceArr->size() ? dataSourceArr->at(row) : nullptr;
}

int ServiceOrderComfirmController::numberOfRows(TableView&, int) {
    return dataSourceArr ? static_cast<int>(dataSourceArr->size()) : 0;
}

// A reused edit cell may come from another row, so its delegate and path are set on every call.
// Later delegate calls find their line through that path. Normal cells get no delegate and stay
// read-only.
TableViewCell* ServiceOrderComfirmController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    const auto entry = entryAt(indexPath.row);
    if (m_editButton->isChecked()) {
        auto* cell = static_cast<ServiceComfirmEditCell*>(
            tableView.dequeueReusableCell(ServiceComfirmEditCell::kReuseIdentifier));
        cell->delegate = this;
        cell->path = indexPath;
        if (entry)
            cell->fillCellWithModel(*entry);
        return cell;
    }
    auto* cell = static_cast<ServiceComfirmNormalCell*>(
        tableView.dequeueReusableCell(ServiceComfirmNormalCell::kReuseIdentifier));
    if (entry)
        cell->fillCellWithModel(*entry);
    return cell;
}

// Both modes use the normal cell's height, so switching mode does not change row heights.
int ServiceOrderComfirmController::heightForRow(TableView&, const IndexPath&) {
    return ServiceComfirmNormalCell::kHeight;
}

// Clears focus only inside this page, leaving focus in other windows or the overlays alone.
void ServiceOrderComfirmController::endEditing() {
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused))
        focused->clearFocus();
}

// Ending editing before the reload lets a typed quantity reach the model before the cells are
// rebuilt. The reload swaps every row between normal and edit cells.
void ServiceOrderComfirmController::editCategoryList() {
    endEditing();
    m_editButton->setText(m_editButton->isChecked() ? QStringLiteral("完成") : QStringLiteral("编辑"));
    m_categoryListTableView->reloadData();
}

// A tap counts only when the release lands inside the row, so pressing and dragging out cancels
// it. A counted tap is consumed.
bool ServiceOrderComfirmController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* row = qobject_cast<QWidget*>(watched);
        if (row && m_choiceRows.contains(row) &&
            row->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            clickInTap(WidgetTag::tag(row));
            return true;
        }
    }
    return BackViewController::eventFilter(watched, event);
}

// In edit mode every choice is refused with a prompt to save first. Tags other than the four are
// ignored.
void ServiceOrderComfirmController::clickInTap(int tag) {
    endEditing();
    if (m_editButton->isChecked()) {
        VLProgressHUD::showFailureText(QStringLiteral("请先保存修改"));
        return;
    }
    switch (tag) {
    case kDateTag:
        m_chooseDateAndTimeTipView->showPanel(m_chooseDateAndTimeTipView->chooseDateView());
        break;
    case kTimeTag:
        m_chooseDateAndTimeTipView->showPanel(m_chooseDateAndTimeTipView->chooseTimeView());
        break;
    case kAddressTag: {
        auto* picker = new ServiceAddressViewController;
        picker->type = 0;
        QPointer<ServiceOrderComfirmController> self(this);
        // The handler checks the page pointer, and a null address is ignored.
        picker->selectAddressHandler = [self](const std::shared_ptr<VLAddress>& address) {
            if (self && address)
                self->chooseAddress(*address);
        };
        if (navigationController())
            navigationController()->pushViewController(picker, true);
        break;
    }
    case kRemarkTag:
        openRemarkPage();
        break;
    default:
        break;
    }
}

// Sets the address flag along with the ids, so choosing an address can enable the create button.
// The label shows name, phone and address, with the detail appended without a space.
void ServiceOrderComfirmController::chooseAddress(const VLAddress& address) {
    isAddress = true;
    addressId = QString::number(address.addressId);
    cityId = address.cityId;
    m_chooseAddressLabel->setText(
        QStringLiteral("%1 %2 %3%4")
            .arg(address.userName, address.userPhone, address.address, address.detailAddress));
    setOrderCreatButtonState();
}

// The placeholder is never handed to the editor, so the editor opens empty. An empty result puts
// the placeholder back.
void ServiceOrderComfirmController::openRemarkPage() {
    auto* remark = new AddTipMessageViewController;
    if (m_inputTipMessageLabel->text() != kRemarkPlaceholder)
        remark->setContent(m_inputTipMessageLabel->text());
    QPointer<ServiceOrderComfirmController> self(this);
    remark->setBlock([self](const QString& text) {
        if (self)
            self->m_inputTipMessageLabel->setText(text.isEmpty() ? kRemarkPlaceholder : text);
    });
    if (navigationController())
        navigationController()->pushViewController(remark, true);
}

// The line model is shared with the catalogue, so its count is zeroed before it leaves both the
// list and the selection. The empty view is checked after the reload.
void ServiceOrderComfirmController::removeEntry(const std::shared_ptr<ServiceCategoryModel>& entry) {
    if (!entry)
        return;
    entry->count = 0;
    dataSourceArr->removeAll(entry);
    ServiceSelection::exclude(entry);
    updateTotals();
    m_categoryListTableView->reloadData();
    showEmptyViewIfNeeded();
}

void ServiceOrderComfirmController::showEmptyViewIfNeeded() {
    if (!dataSourceArr->isEmpty() || !m_emptyView)
        return;
    // Refits to the page, which may have been resized since the view was built.
    m_emptyView->setGeometry(rect());
    m_emptyView->show();
    m_emptyView->raise();
}

// The delete overlay is shared, so its blocks are replaced for each prompt. Clearing uBlock keeps
// a cancel from restoring a stepper left over from an earlier minus prompt.
void ServiceOrderComfirmController::cellClickedInDeleteButton(ServiceComfirmEditCell& cell, QPushButton*) {
    const auto entry = entryAt(cell.path.row);
    if (!entry)
        return;
    QPointer<ServiceOrderComfirmController> self(this);
    m_deleteTipView->block = [self, entry] {
        if (self)
            self->removeEntry(entry);
    };
    m_deleteTipView->uBlock = nullptr;
    m_deleteTipView->showInWindow();
}

// Only the model changes here; the stepper shows the new number itself after this returns, and the
// 999 limit is enforced in the stepper.
void ServiceOrderComfirmController::cellClickedInAddButton(ServiceComfirmEditCell& cell, QPushButton*,
                                                           const QString&) {
    if (const auto entry = entryAt(cell.path.row)) {
        entry->count += 1;
        updateTotals();
    }
}

// before is the text shown ahead of the tap. The stepper writes before minus one after this
// returns. For example, "3" sets the count to 2.
void ServiceOrderComfirmController::cellClickedInReduceButton(ServiceComfirmEditCell& cell, QPushButton*,
                                                              const QString& before) {
    const auto entry = entryAt(cell.path.row);
    if (!entry)
        return;
    if (before.toLongLong() > 1) {
        entry->count -= 1;
        updateTotals();
        return;
    }
    // The last one goes only when the customer says so; the line already shows 0 meanwhile.
    QPointer<ServiceOrderComfirmController> self(this);
    // On "1", the model keeps count 1. A cancel writes back max(1, count), turning the displayed
    // "0" into "1". The cell is held weakly because a reload may reuse or destroy it.
    QPointer<ServiceComfirmEditCell> line(&cell);
    m_deleteTipView->block = [self, entry] {
        if (self)
            self->removeEntry(entry);
    };
    m_deleteTipView->uBlock = [line, entry] {
        if (line)
            line->stepper()->setCount(std::max<qint64>(1, entry->count));
    };
    m_deleteTipView->showInWindow();
}

void ServiceOrderComfirmController::cellBeginInputWithContent(ServiceComfirmEditCell&,
                                                              const QString& before) {
    content = before;
}

void ServiceOrderComfirmController::cellEndInputWithContent(ServiceComfirmEditCell& cell,
                                                            const QString& text) {
    const auto entry = entryAt(cell.path.row);
    if (!entry)
        return;
    // The field gives empty text or up to three digits. Anything non-numeric or negative clamps to
    // 0. For example, "25" sets count 25 with no upper check here.
    const qint64 count = std::max<qint64>(0, text.toLongLong());
    if (count == 0) {
        // An emptied field is a typed 0: the line leaves.
        removeEntry(entry);
        return;
    }
    entry->count = count;
    updateTotals();
}

// For "09时30分", left(2) gives "09" and mid(3,2) gives "30", so the result is the date followed by
// " 09:30:00".
QString ServiceOrderComfirmController::comeTime(const QString& date, const QString& time) {
    return QStringLiteral("%1 %2:%3:00").arg(date, time.left(2), time.mid(3, 2));
}

// creatOrder is a public slot and may be called directly, so the flags are checked again here.
// m_ordering blocks a second request while one is pending.
void ServiceOrderComfirmController::creatOrder() {
    endEditing();
    if (m_ordering || !(isAddress && isData && isTime))
        return;
    if (visitHasPassed())
        return;
    QJsonArray detailList;
    ServiceSelection::Entries sent;
    for (const auto& entry : *dataSourceArr) {
        // A line of no quantity is no part of an order.
        if (!entry || entry->count < 1)
            continue;
        detailList.append(
            QJsonObject{{QStringLiteral("id"), entry->categoryId}, {QStringLiteral("number"), entry->count}});
        sent.append(entry);
    }
    if (sent.isEmpty()) {
        VLProgressHUD::showFailureText(QStringLiteral("您尚未选择服务"));
        return;
    }
    // The amount covers only the lines sent, so a line with count 0 does not count toward the
    // charge.
    const double amount = ServiceSelection::total(sent);
    m_ordering = true;
    VLProgressHUD::showLoadingText(QStringLiteral("订单生成中..."));
    QPointer<ServiceOrderComfirmController> self(this);
    NetworkManager::sharedInstance().netWorkerCreateOrderWithId(
        secondId.toLongLong(), cityId, comeTime(m_chooseDateLabel->text(), m_chooseTimeLabel->text()),
        addressId.toLongLong(), amount, m_inputTipMessageLabel->text(), kServiceOrderSource, detailList,
        [self](const QJsonObject& reply) {
            // If the page is gone, only the loading text is hidden. Otherwise the guard flag is
            // cleared before the reply is handled. The failure path shows its text even without
            // the page.
            if (!self) {
                VLProgressHUD::hide();
                return;
            }
            self->m_ordering = false;
            self->orderReplied(reply);
        },
        [self](const HttpError&) {
            if (self)
                self->m_ordering = false;
            VLProgressHUD::showFailureText(QStringLiteral("网络错误，下单失败！"));
        });
}

// code "000000" opens the payment sheet. "000002" asks about an unpaid order. Any other code shows
// the server's message.
void ServiceOrderComfirmController::orderReplied(const QJsonObject& reply) {
    const QString code = reply.value(QStringLiteral("code")).toString();
    if (code == QLatin1String("000000")) {
        VLProgressHUD::hide();
        const QJsonValue id =
            reply.value(QStringLiteral("datas")).toObject().value(QStringLiteral("orderId"));
        // The order id is read whether the reply carries it as a JSON string or as a number.
        const qint64 orderId = id.isString() ? id.toString().toLongLong() : id.toInteger();
        auto* sheet = new PaymentChooseView(orderId, kServiceOrderType);
        sheet->show();
        QPointer<ServiceOrderComfirmController> self(this);
        // Success, error and cancel all lead to the order list.
        auto handOff = [self] { confirmOrderPaymentResult(self); };
        sheet->setPaymentSuccessHandler(handOff);
        sheet->setPaymentErrorHandler(handOff);
        sheet->setPaymentCancelHandler(handOff);
        return;
    }
    if (code == QLatin1String("000002")) {
        VLProgressHUD::hide();
        auto* question = new VLAlertView(QStringLiteral("您有未支付订单，暂不能下单"), QStringLiteral("取消"),
                                         QStringLiteral("去支付"));
        QPointer<ServiceOrderComfirmController> self(this);
        // Only button index 1, "去支付", leads to the order list; "取消" does nothing.
        question->setButtonClick([self](int index) {
            if (index == 1)
                confirmOrderPaymentResult(self);
        });
        question->show();
        return;
    }
    // A refusal the server explains is told in its words; only an unexplained one is unknown.
    const QString message = reply.value(QStringLiteral("message")).toString().trimmed();
    VLProgressHUD::showFailureText(message.isEmpty() ? QStringLiteral("未知错误，下单失败！") : message);
}

bool ServiceOrderComfirmController::visitHasPassed() {
    // The picker offers every hour of today, and the page may stay open past the visit chosen:
    // the server would refuse such a visit without saying why.
    const QDateTime visit =
        QDateTime::fromString(comeTime(m_chooseDateLabel->text(), m_chooseTimeLabel->text()),
                              QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDateTime current = now();
    // Labels still showing prompts do not parse, so the visit is treated as not passed.
    // creatOrder's flags already stop that case. A visit exactly at the current time counts as
    // passed.
    if (!visit.isValid() || visit > current)
        return false;
    // A day that is over needs another day; a passed hour of today needs another time.
    if (visit.date() < current.date()) {
        isData = false;
        askForNewChoice(m_chooseDateLabel, kDatePrompt);
    } else {
        isTime = false;
        askForNewChoice(m_chooseTimeLabel, kTimePrompt);
    }
    setOrderCreatButtonState();
    VLProgressHUD::showFailureText(QStringLiteral("服务时间已过，请重新选择"));
    return true;
}

// Resets the label to its prompt in red. The picker blocks set it grey again.
void ServiceOrderComfirmController::askForNewChoice(QLabel* label, const QString& prompt) {
    label->setText(prompt);
    label->setStyleSheet(kChoiceNeededStyle);
}

// A static method taking a weak page pointer, so the sheet or alert handlers can call it after the
// page is gone. It switches tabs, sets the list state and posts the notification either way, and
// leaves the page only if it still exists.
void ServiceOrderComfirmController::confirmOrderPaymentResult(QPointer<ServiceOrderComfirmController> page) {
    Global& global = Global::sharedInstance();
    if (VLTabbarController* tabs = global.rootTabBarController)
        tabs->setSelectedIndex(kMemberTabIndex);
    global.gotoOrderVCSate = kServiceOrderListState;
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("kConfirmOrderGotoOrderListNotification"));
    if (page && page->navigationController())
        page->navigationController()->popViewControllerAnimated(true);
}
