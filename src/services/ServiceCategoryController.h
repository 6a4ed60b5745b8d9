#pragma once

#include "app/BackViewController.h"
#include "models/RecordProperty.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "services/ServiceCategoryCell.h"
#include "services/ServiceCategoryHeadView.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <memory>

class HomeServiceCategoryModel;
class LoadingStatusView;
class QLabel;
class QPushButton;
class ScrollView;
class ServiceCategoryModel;
class TableView;

// Whether a catalogue section shows its items.
struct IsOpenFlagModel {
    bool isOpen = false;
};

// The home-service catalogue of one first-level category: a strip of its second-level tabs over a
// pager with one table per tab, whose sections are the tab's third-level categories and whose rows
// are their items. Quantities set here form the service selection (Global's serviceDateArr), which
// belongs to one tab at a time; create hands it to the order confirmation.
class ServiceCategoryController : public BackViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public CategoryHeadViewDelegate,
                                  public ServiceCategoryCellDelegate {
    Q_OBJECT
public:
    static constexpr int kTabTagBase = 10;

    explicit ServiceCategoryController(QWidget* parent = nullptr);
    ~ServiceCategoryController() override;

    // 1: opened from a first-level category; anything else: from a second-level shortcut.
    qint64 dataFromCategoryLevel = 1;
    // Only categoryId and name are read.
    std::shared_ptr<HomeServiceCategoryModel> firstLevelModel;
    // Only categoryId and parentId are read.
    std::shared_ptr<HomeServiceCategoryModel> secondLevelModel;
    // The title when opened from a shortcut.
    QString firstLevelName;
    void setDataFromCategoryLevel(qint64 level) { dataFromCategoryLevel = level; }
    void setFirstLevelModel(std::shared_ptr<HomeServiceCategoryModel> model) {
        firstLevelModel = std::move(model);
    }
    void setSecondLevelModel(std::shared_ptr<HomeServiceCategoryModel> model) {
        secondLevelModel = std::move(model);
    }
    void setFirstLevelName(const QString& name) { firstLevelName = name; }

    // The tabs, then per tab its sections and their open flags, and its table.
    RecordList<ServiceCategoryModel> dataSourceArray;
    QList<RecordList<ServiceCategoryModel>> secondSourceArray;
    QList<QList<IsOpenFlagModel>> isOpenFlagArr;
    QList<TableView*> secondDataShowListArray;
    int currentIndex = 0;
    // What create handed to the confirmation; the confirmation removes from this very list.
    RecordList<ServiceCategoryModel> selectedDataArr;
    QString content;

    ScrollView* topScrollView() const { return m_topScrollView; }
    ScrollView* midScrollView() const { return m_midScrollView; }
    QWidget* topViewTipView() const { return m_topViewTipView; }
    QLabel* totalMoneyLabel() const { return m_totalMoneyLabel; }
    QPushButton* creatButton() const { return m_creatButton; }
    QPushButton* tabButton(int index) const;

    void topClick(int index);
    void loadSecondLevelDataWhenClickedInTopViewAtIndex(int index);
    void serviceChanged();
    void creatServiceOrder();

    int numberOfSections(TableView& tableView) override;
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForHeader(TableView& tableView, int section) override;
    int heightForFooter(TableView& tableView, int section) override;
    QWidget* viewForHeader(TableView& tableView, int section) override;

    void headViewClickInShowMoreButton(ServiceCategoryHeadView& headView, QPushButton* button) override;
    void headViewClickInCountAddButton(ServiceCategoryHeadView& headView, QPushButton* button,
                                       const QString& content) override;
    void headViewClickInCountReduceButton(ServiceCategoryHeadView& headView, QPushButton* button,
                                          const QString& content) override;
    void headViewBeginInputWithContent(ServiceCategoryHeadView& headView, const QString& content) override;
    void headViewEndInputWithContent(ServiceCategoryHeadView& headView, const QString& content) override;
    void cellClickInCountAddButton(ServiceCategoryCell& cell, QPushButton* button,
                                   const QString& content) override;
    void cellClickInCountReduceButton(ServiceCategoryCell& cell, QPushButton* button,
                                      const QString& content) override;
    void cellBeginInputWithContent(ServiceCategoryCell& cell, const QString& content) override;
    void cellEndInputWithContent(ServiceCategoryCell& cell, const QString& content) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initUI();
    static QString communityCityId();
    void loadServiceCategoryWhenClickedAtFirstLevelInHomeView();
    void loadServiceCategoryDataWhenClickedAtSecondLevelInHomeView();
    void tabsArrived(const QJsonObject& reply, const RecordList<ServiceCategoryModel>& tabs);
    void tabsFailed();
    void setupTopScrollView();
    void setupMiddleScrollView();
    void scrollPagerTo(int index);
    void endEditing();

    int tabOf(const TableView& tableView) const;
    RecordList<ServiceCategoryModel> sectionsOf(int tab) const;
    std::shared_ptr<ServiceCategoryModel> sectionAt(int tab, int section) const;
    std::shared_ptr<ServiceCategoryModel> itemAt(int tab, const IndexPath& path) const;
    bool isOpen(int tab, int section) const;
    TableView* currentTable() const;

    void add(const std::shared_ptr<ServiceCategoryModel>& model, const QString& content);
    void reduce(const std::shared_ptr<ServiceCategoryModel>& model, const QString& content);
    void endInput(const std::shared_ptr<ServiceCategoryModel>& model, const QString& text);

    ScrollView* m_topScrollView = nullptr;
    ScrollView* m_midScrollView = nullptr;
    QWidget* m_topViewTipView = nullptr;
    QWidget* m_bottomView = nullptr;
    QLabel* m_totalMoneyLabel = nullptr;
    QPushButton* m_creatButton = nullptr;
    QList<QPushButton*> m_tabButtons;
    QList<QPointer<LoadingStatusView>> m_loadingViews;
    // The no-network pane, laid over the page when its tabs could not be asked for.
    QPointer<LoadingStatusView> m_tabsPane;
    // Tabs whose section request is on its way; a second choice of such a tab asks nothing more.
    QSet<int> m_loadingTabs;
};
