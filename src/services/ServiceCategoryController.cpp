/*
 * Runs the service catalogue page: a horizontal strip of tab buttons, a pager holding one table
 * per tab, and a bottom bar with the running total and the order button. viewDidLoad fetches the
 * tabs for a first- or second-level home entry. tabsArrived then builds the per-tab lists, buttons
 * and tables, and topClick chooses a tab, empties the shared selection and fetches that tab's
 * sections when it has none yet. Each table asks this page for its sections and, for open
 * sections, their child items. Quantity changes from headers and rows go through add, reduce and
 * endInput, which update the model's count and ServiceSelection and post serviceChanged so the
 * total is redrawn. creatServiceOrder collects the selection and pushes the confirmation page, or
 * presents login first.
 */
#include "services/ServiceCategoryController.h"

#include "api/NetworkManager.h"
#include "app/VLNavigationController.h"
#include "app/VLTabbarController.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "models/HomeServiceCategoryModel.h"
#include "models/SMCityModel.h"
#include "models/ServiceCategoryModel.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/ScrollView.h"
#include "platform/TabBarController.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "services/ServiceOrderComfirmController.h"
#include "services/ServiceSelection.h"
#include "ui/LoadingStatusView.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Posted after every quantity change, on each tab choice and on each appearance. This page
// observes it to redraw the total.
const QString kServiceChanged = QStringLiteral("serviceChanged");
constexpr int kTabHeight = 38;
constexpr int kTabGap = 10;
// Tab buttons are 22 px per character, so a four-character name gets an 88 px button.
constexpr int kTabCharWidth = 22;
constexpr int kStripHeight = 40;
constexpr int kBottomHeight = 49;
// Each section request asks for page size 10 from offset 0, so only that first page is ever
// loaded.
constexpr int kSectionPageSize = 10;

} // namespace

ServiceCategoryController::ServiceCategoryController(QWidget* parent) : BackViewController(parent) {}

ServiceCategoryController::~ServiceCategoryController() {
    // The tables ask their data source while they are torn down with this page.
    for (TableView* table : secondDataShowListArray)
        table->setDataSource(nullptr);
}

void ServiceCategoryController::viewDidLoad() {
    BackViewController::viewDidLoad();
    // A selection left by an earlier catalogue would otherwise be ordered under this one's tab.
    ServiceSelection::clearStale();
    // Made before any tab exists, because topClick clears it and creatServiceOrder fills it.
    selectedDataArr = makeRecordList<ServiceCategoryModel>();
    initUI();
    // A dataFromCategoryLevel of 1 loads tabs by the first-level model's categoryId and uses that
    // model's name as the title. Any other value loads by the second-level model's parentId and
    // uses firstLevelName.
    if (dataFromCategoryLevel == 1) {
        loadServiceCategoryWhenClickedAtFirstLevelInHomeView();
        setTitle(firstLevelModel ? firstLevelModel->name : QString());
    } else {
        loadServiceCategoryDataWhenClickedAtSecondLevelInHomeView();
        setTitle(firstLevelName);
    }
    // The page calls serviceChanged whenever the notification is posted: by viewWillAppear, add,
    // reduce, endInput and topClick.
    NotificationCenter::defaultCenter().addObserver(kServiceChanged, this,
                                                    [this](const Notification&) { serviceChanged(); });
}

void ServiceCategoryController::viewWillAppear(bool animated) {
    BackViewController::viewWillAppear(animated);
    // Quantities may have changed on the confirmation page.
    NotificationCenter::defaultCenter().postNotificationName(kServiceChanged);
    if (TableView* table = currentTable())
        table->reloadData();
}

void ServiceCategoryController::initUI() {
    setStyleSheet(QStringLiteral("ServiceCategoryController { background: #eff4f7; }"));
    setAttribute(Qt::WA_StyledBackground);

    // The strip is a fixed 40 px: 38 px buttons plus a 2 px indicator beneath them.
    m_topScrollView = new ScrollView;
    m_topScrollView->setObjectName(QStringLiteral("topScrollView"));
    m_topScrollView->setFixedHeight(kStripHeight);
    m_topScrollView->setBounces(false);
    m_topScrollView->setBackgroundColor(Qt::white);
    m_topScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_topScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_midScrollView = new ScrollView;
    m_midScrollView->setObjectName(QStringLiteral("midScrollView"));
    m_midScrollView->setPagingEnabled(true);
    m_midScrollView->setBounces(false);
    // The pager follows the tabs only; a swipe would show a tab whose selection is not the live one.
    m_midScrollView->setScrollEnabled(false);
    m_midScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_midScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_midScrollView->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    // Watching the viewport's resizes lets eventFilter keep every table exactly one page in size.
    m_midScrollView->viewport()->installEventFilter(this);

    m_bottomView = new QWidget;
    m_bottomView->setObjectName(QStringLiteral("bottomView"));
    m_bottomView->setFixedHeight(kBottomHeight);
    m_bottomView->setAttribute(Qt::WA_StyledBackground);
    m_bottomView->setStyleSheet(
        QStringLiteral("#bottomView { background: white; border-top: 1px solid #dddddd; }"));
    auto* totalTitle = new QLabel(QStringLiteral("合计："));
    totalTitle->setStyleSheet(QStringLiteral("font-size: 15px; color: #333333;"));
    m_totalMoneyLabel = new QLabel(QStringLiteral("¥0.00"));
    m_totalMoneyLabel->setObjectName(QStringLiteral("totalMoneyLabel"));
    m_totalMoneyLabel->setStyleSheet(QStringLiteral("font-size: 17px; color: #f25b4b;"));
    m_creatButton = new QPushButton(QStringLiteral("立即预约"));
    m_creatButton->setObjectName(QStringLiteral("creatButton"));
    m_creatButton->setFixedSize(120, kBottomHeight);
    m_creatButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #1a9ef2; color: white; font-size: 16px; border: none; }"));
    connect(m_creatButton, &QPushButton::clicked, this, &ServiceCategoryController::creatServiceOrder);
    auto* bottomLayout = new QHBoxLayout(m_bottomView);
    bottomLayout->setContentsMargins(15, 0, 0, 0);
    bottomLayout->setSpacing(0);
    bottomLayout->addWidget(totalTitle);
    bottomLayout->addWidget(m_totalMoneyLabel, 1);
    bottomLayout->addWidget(m_creatButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topScrollView);
    // The pager takes all the height left between the 40 px strip and the 49 px bottom bar.
    layout->addWidget(m_midScrollView, 1);
    layout->addWidget(m_bottomView);
}

// Uses the cached community's city id when there is one, else the stored county id. Either is cut
// to its first 8 characters; a shorter id passes unchanged.
QString ServiceCategoryController::communityCityId() {
    if (const auto community = CacheManager::sharedInstance().getCommunityInfo())
        return community->cityId.left(8);
    return UserDefaults::standardUserDefaults().stringForKey(kUDKeyCurrentCountyId).left(8);
}

void ServiceCategoryController::loadServiceCategoryWhenClickedAtFirstLevelInHomeView() {
    // The reply may arrive after the page is gone. The QPointer check turns such replies into
    // no-ops.
    QPointer<ServiceCategoryController> self(this);
    const qint64 categoryId = firstLevelModel ? firstLevelModel->categoryId.toLongLong() : 0;
    NetworkManager::sharedInstance().networkerGetSecondCategoryByCityId(
        communityCityId(), categoryId,
        [self](const QJsonObject& reply, const RecordList<ServiceCategoryModel>& tabs) {
            if (self)
                self->tabsArrived(reply, tabs);
        },
        [self](const HttpError&) {
            if (self)
                self->tabsFailed();
        });
}

void ServiceCategoryController::loadServiceCategoryDataWhenClickedAtSecondLevelInHomeView() {
    QPointer<ServiceCategoryController> self(this);
    const qint64 parentId = secondLevelModel ? secondLevelModel->parentId.toLongLong() : 0;
    NetworkManager::sharedInstance().networkerGetHomeViewFourSecondCategoryByParentId(
        parentId, communityCityId(),
        [self](const QJsonObject& reply, const RecordList<ServiceCategoryModel>& tabs) {
            if (self)
                self->tabsArrived(reply, tabs);
        },
        [self](const HttpError&) {
            if (self)
                self->tabsFailed();
        });
}

// Without its tabs the page would stay blank: it says why and offers to ask again.
void ServiceCategoryController::tabsFailed() {
    // The pane is made once and reused. Later failures only switch it back to its error state, and
    // its retry repeats the request that matches the entry level.
    if (!m_tabsPane) {
        m_tabsPane = new LoadingStatusView(this);
        m_tabsPane->setObjectName(QStringLiteral("tabsLoadingStatusView"));
        QPointer<ServiceCategoryController> self(this);
        m_tabsPane->setTryAgainClick([self] {
            if (!self)
                return;
            if (self->dataFromCategoryLevel == 1)
                self->loadServiceCategoryWhenClickedAtFirstLevelInHomeView();
            else
                self->loadServiceCategoryDataWhenClickedAtSecondLevelInHomeView();
        });
        m_tabsPane->showLoadingToView(this);
    }
    m_tabsPane->showNetworkError();
}

void ServiceCategoryController::tabsArrived(const QJsonObject& reply,
                                            const RecordList<ServiceCategoryModel>& tabs) {
    if (!NetworkManager::succeeded(reply)) {
        // A retry from the no-network pane must not leave it loading.
        if (m_tabsPane && !m_tabsPane->isHidden())
            m_tabsPane->showNetworkError();
        return;
    }
    if (m_tabsPane)
        m_tabsPane->showSuccess();
    // Replacing the tab list also makes replies still in flight for the old tabs be dropped,
    // because each one compares its captured tab with the current list.
    dataSourceArray = tabs;
    // Every tab's lists exist before a tab is chosen: the choice reads them.
    secondSourceArray.clear();
    isOpenFlagArr.clear();
    for (qsizetype i = 0; i < dataSourceArray->size(); ++i) {
        secondSourceArray.append(makeRecordList<ServiceCategoryModel>());
        isOpenFlagArr.append(QList<IsOpenFlagModel>());
    }
    // One empty cover slot per tab. loadSecondLevelDataWhenClickedInTopViewAtIndex fills a slot
    // when it starts that tab's request.
    m_loadingViews = QList<QPointer<LoadingStatusView>>(dataSourceArray->size());
    setupTopScrollView();
    setupMiddleScrollView();
    // With no tabs, the strip and pager stay empty and no tab is chosen.
    if (dataSourceArray->isEmpty())
        return;
    if (dataFromCategoryLevel == 1) {
        topClick(0);
        return;
    }
    // From a second-level entry, each tab whose categoryId equals the entry's gets topClick, so
    // among duplicates the last one ends up chosen. With no match, no tab is chosen and
    // currentIndex keeps its value.
    const QString wanted = secondLevelModel ? secondLevelModel->categoryId : QString();
    for (int i = 0; i < dataSourceArray->size(); ++i)
        if (dataSourceArray->at(i)->categoryId == wanted)
            topClick(i);
}

void ServiceCategoryController::setupTopScrollView() {
    QWidget* strip = m_topScrollView->contentView();
    // Each tabs reply rebuilds the strip: the old buttons and indicator are deleted before the new
    // ones are made.
    qDeleteAll(m_tabButtons);
    m_tabButtons.clear();
    delete m_topViewTipView;
    m_topViewTipView = new QWidget(strip);
    m_topViewTipView->setObjectName(QStringLiteral("topViewTipView"));
    m_topViewTipView->setAttribute(Qt::WA_StyledBackground);
    m_topViewTipView->setStyleSheet(QStringLiteral("background: #1a9ef2;"));

    int x = kTabGap;
    int widths = 0;
    for (int i = 0; i < dataSourceArray->size(); ++i) {
        const QString name = dataSourceArray->at(i)->name;
        const int width = static_cast<int>(name.size()) * kTabCharWidth;
        auto* button = new QPushButton(name, strip);
        button->setObjectName(QStringLiteral("tabButton%1").arg(i));
        button->setProperty("tag", i + kTabTagBase);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(x, 0, width, kTabHeight);
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; font-size: "
                           "20px; color: #b5b8be; } QPushButton:checked { color: #1a9ef2; }"));
        connect(button, &QPushButton::clicked, this, [this, i] { topClick(i); });
        button->show();
        if (i == 0) {
            button->setChecked(true);
            // At first the indicator sits 2 px tall under the first button. topClick moves it to
            // whichever button is chosen.
            m_topViewTipView->setGeometry(kTabGap, kTabHeight, width, 2);
        }
        m_tabButtons.append(button);
        x += width + kTabGap;
        widths += width;
    }
    m_topViewTipView->setVisible(!m_tabButtons.isEmpty());
    m_topViewTipView->raise();
    // Content width covers every button, a 10 px gap before each and one after the last. Tabs of 2
    // and 4 characters give 44 + 88 + 10·2 + 10 = 162.
    m_topScrollView->setContentSize(
        QSize(widths + kTabGap * static_cast<int>(dataSourceArray->size()) + kTabGap, kStripHeight));
}

void ServiceCategoryController::setupMiddleScrollView() {
    // Old tables lose their data source before deletion, so they do not call back into this page
    // while being torn down.
    for (TableView* table : secondDataShowListArray) {
        table->setDataSource(nullptr);
        delete table;
    }
    secondDataShowListArray.clear();
    // Pages take the viewport's size at build time. eventFilter handles any later resize.
    const int pageWidth = m_midScrollView->viewport()->width();
    const int pageHeight = m_midScrollView->viewport()->height();
    m_midScrollView->setContentSize(QSize(pageWidth * static_cast<int>(dataSourceArray->size()), pageHeight));
    for (int i = 0; i < dataSourceArray->size(); ++i) {
        auto* table = new TableView(m_midScrollView->contentView());
        table->setObjectName(QStringLiteral("categoryTable%1").arg(i));
        table->setGeometry(i * pageWidth, 0, pageWidth, pageHeight);
        table->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
        table->setSeparatorStyle(TableView::SeparatorStyle::None);
        // Every table dequeues only ServiceCategoryCell rows under this identifier, which the
        // static_cast in cellForRow relies on.
        table->registerCell(ServiceCategoryCell::kReuseIdentifier, [] { return new ServiceCategoryCell; });
        table->setDataSource(this);
        table->setDelegate(this);
        // Starting to drag a table clears keyboard focus from any widget inside this page.
        connect(table, &ScrollView::willBeginDragging, this, &ServiceCategoryController::endEditing);
        table->show();
        secondDataShowListArray.append(table);
    }
}

bool ServiceCategoryController::eventFilter(QObject* watched, QEvent* event) {
    // With a 375×600 viewport and 3 tables, the content becomes 1125×600 and the tables sit at x
    // 0, 375 and 750. The offset then snaps, unanimated, to currentIndex·375, so the shown tab
    // stays in place.
    if (m_midScrollView && watched == m_midScrollView->viewport() && event->type() == QEvent::Resize) {
        const int pageWidth = m_midScrollView->viewport()->width();
        const int pageHeight = m_midScrollView->viewport()->height();
        m_midScrollView->setContentSize(
            QSize(pageWidth * static_cast<int>(secondDataShowListArray.size()), pageHeight));
        for (int i = 0; i < secondDataShowListArray.size(); ++i)
            secondDataShowListArray.at(i)->setGeometry(i * pageWidth, 0, pageWidth, pageHeight);
        m_midScrollView->setContentOffset(QPoint(pageWidth * currentIndex, 0), false);
    }
    return BackViewController::eventFilter(watched, event);
}

QPushButton* ServiceCategoryController::tabButton(int index) const {
    // value gives nullptr for an index outside the button list.
    return m_tabButtons.value(index, nullptr);
}

void ServiceCategoryController::scrollPagerTo(int index) {
    m_midScrollView->setContentOffset(QPoint(m_midScrollView->viewport()->width() * index, 0), true);
}

void ServiceCategoryController::endEditing() {
    QWidget* focused = QApplication::focusWidget();
    // Only focus inside this page is cleared; focus held elsewhere is left alone.
    if (focused && isAncestorOf(focused))
        focused->clearFocus();
}

void ServiceCategoryController::topClick(int index) {
    // An index outside the tab list does nothing, so the current tab and its selection survive.
    if (!dataSourceArray || index < 0 || index >= dataSourceArray->size())
        return;
    endEditing();
    // Choosing a tab, even the current one, empties the whole shared selection and the order list.
    // It then posts serviceChanged so the total reflects the emptied selection.
    ServiceSelection::empty();
    selectedDataArr->clear();
    NotificationCenter::defaultCenter().postNotificationName(kServiceChanged);

    // ServiceSelection::zero is applied to each section of the tab being left, while currentIndex
    // still names that tab.
    if (const auto sections = sectionsOf(currentIndex))
        for (const auto& section : *sections)
            ServiceSelection::zero(*section);

    currentIndex = index;
    for (QPushButton* button : m_tabButtons)
        button->setChecked(false);
    QPushButton* button = m_tabButtons.value(index);
    if (button) {
        button->setChecked(true);
        m_topViewTipView->setGeometry(button->x(), kTabHeight, button->width(), 2);
    }

    // A tab whose sections are already loaded only reloads its table. An empty or missing list
    // triggers a fetch, so a tab whose reply held no sections is fetched again on every visit.
    const auto sections = sectionsOf(index);
    if (sections && !sections->isEmpty()) {
        if (TableView* table = secondDataShowListArray.value(index))
            table->reloadData();
    } else {
        loadSecondLevelDataWhenClickedInTopViewAtIndex(index);
    }
    scrollPagerTo(index);
}

void ServiceCategoryController::loadSecondLevelDataWhenClickedInTopViewAtIndex(int index) {
    TableView* table = secondDataShowListArray.value(index);
    if (!table || !dataSourceArray || index >= dataSourceArray->size())
        return;
    // The pager scrolls even when this tab's request is still running, and the method then returns
    // without sending a second one. m_loadingTabs holds the tabs with a request in flight.
    scrollPagerTo(index);
    if (m_loadingTabs.contains(index))
        return;
    m_loadingTabs.insert(index);

    // The old cover may be the one whose retry button runs this very call.
    if (LoadingStatusView* old = m_loadingViews.value(index)) {
        old->hide();
        old->deleteLater();
    }
    // Each request gets a new cover, and the cover's retry calls this method again for the same
    // index.
    auto* loading = new LoadingStatusView;
    loading->setObjectName(QStringLiteral("loadingStatusView"));
    m_loadingViews[index] = loading;
    QPointer<ServiceCategoryController> self(this);
    loading->setTryAgainClick([self, index] {
        if (!self)
            return;
        self->loadSecondLevelDataWhenClickedInTopViewAtIndex(index);
    });
    loading->showLoadingToView(table);

    // The tab model is captured by value so the reply can tell whether the tab list was replaced
    // while the request was in flight.
    const std::shared_ptr<ServiceCategoryModel> tab = dataSourceArray->at(index);
    NetworkManager::sharedInstance().networkerGetDataWhenClickInSecondCategoryByCategoryId(
        tab->categoryId.toLongLong(), tab->cityId, kSectionPageSize, 0,
        [self, index, tab](const QJsonObject& reply, const RecordList<ServiceCategoryModel>& sections) {
            if (!self)
                return;
            // The in-flight mark is cleared before the staleness check, so even a reply for a
            // replaced tab list frees its index.
            self->m_loadingTabs.remove(index);
            // The tabs were replaced meanwhile: this reply belongs to none of them.
            if (!self->dataSourceArray || self->dataSourceArray->value(index) != tab)
                return;
            LoadingStatusView* view = self->m_loadingViews.value(index);
            if (!NetworkManager::succeeded(reply)) {
                if (view)
                    view->showNetworkError();
                return;
            }
            // The reply is the tab's whole list, never an addition to what it held.
            self->secondSourceArray[index] = sections;
            // One default-made open flag per section, matched to the sections by index.
            self->isOpenFlagArr[index] = QList<IsOpenFlagModel>(sections->size());
            if (TableView* shown = self->secondDataShowListArray.value(index))
                shown->reloadData();
            if (view) {
                view->showSuccess();
                // On success the cover shows its done state and is deleted later. Its slot in
                // m_loadingViews then reads null through the QPointer.
                view->deleteLater();
            }
        },
        [self, index, tab](const HttpError&) {
            if (!self)
                return;
            self->m_loadingTabs.remove(index);
            if (!self->dataSourceArray || self->dataSourceArray->value(index) != tab)
                return;
            // A transport failure leaves the cover up in its error state, with retry available.
            if (LoadingStatusView* view = self->m_loadingViews.value(index))
                view->showNetworkError();
        });
}

int ServiceCategoryController::tabOf(const TableView& tableView) const {
    // A table not in the list gives -1. sectionsOf returns nullptr for that, so the table shows
    // nothing.
    return static_cast<int>(secondDataShowListArray.indexOf(const_cast<TableView*>(&tableView)));
}

RecordList<ServiceCategoryModel> ServiceCategoryController::sectionsOf(int tab) const {
    // These accessors check every range: an out-of-range tab, section or row, or a section without
    // a child list, gives nullptr.
    return tab >= 0 && tab < secondSourceArray.size() ? secondSourceArray.at(tab) : nullptr;
}

std::shared_ptr<ServiceCategoryModel> ServiceCategoryController::sectionAt(int tab, int section) const {
    const auto sections = sectionsOf(tab);
    return sections && section >= 0 && section < sections->size() ? sections->at(section) : nullptr;
}

std::shared_ptr<ServiceCategoryModel> ServiceCategoryController::itemAt(int tab,
                                                                        const IndexPath& path) const {
    const auto section = sectionAt(tab, path.section);
    if (!section || !section->categoryChildList || path.row < 0 ||
        path.row >= section->categoryChildList->size())
        return nullptr;
    return section->categoryChildList->at(path.row);
}

bool ServiceCategoryController::isOpen(int tab, int section) const {
    if (tab < 0 || tab >= isOpenFlagArr.size())
        return false;
    const QList<IsOpenFlagModel>& flags = isOpenFlagArr.at(tab);
    // A section with no flag counts as closed.
    return section >= 0 && section < flags.size() && flags.at(section).isOpen;
}

TableView* ServiceCategoryController::currentTable() const {
    return secondDataShowListArray.value(currentIndex, nullptr);
}

int ServiceCategoryController::numberOfSections(TableView& tableView) {
    const auto sections = sectionsOf(tabOf(tableView));
    return sections ? static_cast<int>(sections->size()) : 0;
}

int ServiceCategoryController::numberOfRows(TableView& tableView, int section) {
    const int tab = tabOf(tableView);
    const auto model = sectionAt(tab, section);
    // A closed section shows only its header; an open one shows all its child items.
    if (!model || !isOpen(tab, section) || !model->categoryChildList)
        return 0;
    return static_cast<int>(model->categoryChildList->size());
}

TableViewCell* ServiceCategoryController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto* cell = static_cast<ServiceCategoryCell*>(
        tableView.dequeueReusableCell(ServiceCategoryCell::kReuseIdentifier));
    // Path and delegate are reset on every dequeue, because the cell's presses are resolved
    // through cell.path under currentIndex.
    cell->path = indexPath;
    cell->delegate = this;
    if (const auto item = itemAt(tabOf(tableView), indexPath))
        cell->fillCellWithModel(*item);
    return cell;
}

int ServiceCategoryController::heightForRow(TableView&, const IndexPath&) {
    return ServiceCategoryCell::kHeight;
}

int ServiceCategoryController::heightForHeader(TableView&, int) {
    return ServiceCategoryHeadView::kHeight;
}

int ServiceCategoryController::heightForFooter(TableView&, int) {
    // A 4 px footer separates the sections.
    return 4;
}

QWidget* ServiceCategoryController::viewForHeader(TableView& tableView, int section) {
    const int tab = tabOf(tableView);
    const auto model = sectionAt(tab, section);
    if (!model)
        return nullptr;
    // Every call makes a fresh header with its open state copied from the flags.
    // headViewClickInShowMoreButton later copies the header's state back.
    auto* header = new ServiceCategoryHeadView;
    header->isOpen = isOpen(tab, section);
    header->fillHeadViewWithModel(*model);
    header->section = section;
    header->delegate = this;
    return header;
}

// before is the quantity text shown before the press. The model joins the shared selection only on
// a step up from 0 or less; text that does not parse reads as 0.
void ServiceCategoryController::add(const std::shared_ptr<ServiceCategoryModel>& model,
                                    const QString& before) {
    if (!model)
        return;
    model->count += 1;
    if (before.toLongLong() <= 0)
        ServiceSelection::include(model);
    NotificationCenter::defaultCenter().postNotificationName(kServiceChanged);
}

void ServiceCategoryController::reduce(const std::shared_ptr<ServiceCategoryModel>& model,
                                       const QString& before) {
    if (!model)
        return;
    // The count never drops below 0. Reaching 0 excludes the model: count 1 becomes 0 and is
    // excluded, and count 0 stays 0 and is excluded again.
    model->count = std::max<qint64>(0, model->count - 1);
    if (model->count == 0)
        ServiceSelection::exclude(model);
    NotificationCenter::defaultCenter().postNotificationName(kServiceChanged);
    Q_UNUSED(before);
}

void ServiceCategoryController::endInput(const std::shared_ptr<ServiceCategoryModel>& model,
                                         const QString& text) {
    if (!model)
        return;
    // An emptied field is a quantity of 0, as the field then shows.
    model->count = std::max<qint64>(0, text.toLongLong());
    // content holds the text from the matching begin-input call. The model joins the selection
    // only on a change from 0 to a positive count, for example "0" edited to "3".
    if (model->count > 0 && content.toLongLong() <= 0)
        ServiceSelection::include(model);
    if (model->count == 0)
        ServiceSelection::exclude(model);
    NotificationCenter::defaultCenter().postNotificationName(kServiceChanged);
}

void ServiceCategoryController::headViewClickInShowMoreButton(ServiceCategoryHeadView& headView,
                                                              QPushButton*) {
    // The header has already toggled its own isOpen. The flag copies it under currentIndex, and
    // only that section reloads.
    const int section = headView.section;
    if (currentIndex < 0 || currentIndex >= isOpenFlagArr.size())
        return;
    QList<IsOpenFlagModel>& flags = isOpenFlagArr[currentIndex];
    if (section < 0 || section >= flags.size())
        return;
    flags[section].isOpen = headView.isOpen;
    if (TableView* table = currentTable())
        table->reloadSection(section);
}

void ServiceCategoryController::headViewClickInCountAddButton(ServiceCategoryHeadView& headView, QPushButton*,
                                                              const QString& before) {
    // Header presses act on the section model and row presses on the item model, both looked up
    // under currentIndex.
    add(sectionAt(currentIndex, headView.section), before);
}

void ServiceCategoryController::headViewClickInCountReduceButton(ServiceCategoryHeadView& headView,
                                                                 QPushButton*, const QString& before) {
    reduce(sectionAt(currentIndex, headView.section), before);
}

void ServiceCategoryController::headViewBeginInputWithContent(ServiceCategoryHeadView&,
                                                              const QString& before) {
    content = before;
}

void ServiceCategoryController::headViewEndInputWithContent(ServiceCategoryHeadView& headView,
                                                            const QString& text) {
    endInput(sectionAt(currentIndex, headView.section), text);
}

void ServiceCategoryController::cellClickInCountAddButton(ServiceCategoryCell& cell, QPushButton*,
                                                          const QString& before) {
    add(itemAt(currentIndex, cell.path), before);
}

void ServiceCategoryController::cellClickInCountReduceButton(ServiceCategoryCell& cell, QPushButton*,
                                                             const QString& before) {
    reduce(itemAt(currentIndex, cell.path), before);
}

void ServiceCategoryController::cellBeginInputWithContent(ServiceCategoryCell&, const QString& before) {
    // Headers and rows share this one member, which endInput compares against when editing ends.
    content = before;
}

void ServiceCategoryController::cellEndInputWithContent(ServiceCategoryCell& cell, const QString& text) {
    endInput(itemAt(currentIndex, cell.path), text);
}

void ServiceCategoryController::serviceChanged() {
    // The total comes from the global serviceDateArr and is shown with two decimals, so 45.5
    // appears as ¥45.50.
    m_totalMoneyLabel->setText(
        QString::asprintf("¥%.2f", ServiceSelection::total(*Global::sharedInstance().serviceDateArr)));
}

void ServiceCategoryController::creatServiceOrder() {
    endEditing();
    // An empty tab list counts as nothing selected.
    if (!dataSourceArray || dataSourceArray->isEmpty()) {
        VLProgressHUD::showFailureText(QStringLiteral("您尚未选择服务"));
        return;
    }
    // selectedDataArr is filled from the global selection list; an empty result stops with the
    // same message.
    ServiceSelection::collect(*Global::sharedInstance().serviceDateArr, *selectedDataArr);
    if (selectedDataArr->isEmpty()) {
        VLProgressHUD::showFailureText(QStringLiteral("您尚未选择服务"));
        return;
    }
    // When logged out, the login page is presented from the root tab bar, else this page's tab
    // bar, else this page itself. The selection is kept for a later press.
    if (!Global::isLoggedIn()) {
        ViewController* presenter = Global::sharedInstance().rootTabBarController.data();
        if (!presenter)
            presenter = tabBarController();
        (presenter ? presenter : this)
            ->presentViewController(new VLNavigationController(new UserLoginViewController), true);
        return;
    }
    auto* confirmation = new ServiceOrderComfirmController;
    confirmation->setDataSourceArr(selectedDataArr);
    // The confirmation gets the current tab's categoryId, or the first tab's when currentIndex is
    // out of range.
    confirmation->setSecondId(dataSourceArray->value(currentIndex, dataSourceArray->first())->categoryId);
    if (navigationController())
        navigationController()->pushViewController(confirmation, true);
}
