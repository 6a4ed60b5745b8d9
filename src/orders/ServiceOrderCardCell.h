#pragma once

#include "models/RecordProperty.h"
#include "models/VLOrderCategory.h"
#include "platform/TableViewCell.h"
#include "platform/TableViewDataSource.h"

class QLabel;
class TableView;
class VLOrder;

// What the rows of both service order lists share: a white card headed by the service's name,
// a table of the order's lines and the total under it. Each row lays out the rest below the
// lines itself.
class ServiceOrderCardCell : public TableViewCell, private TableViewDataSource {
    Q_OBJECT
public:
    ~ServiceOrderCardCell() override;

    // The id of the order last filled in, so that the row's buttons act on the order it was
    // shown for.
    qint64 orderId() const { return m_orderId; }

    int tableViewCount = 2;
    // The order's own lines, not a copy.
    RecordList<VLOrderCategory> categoryList = makeRecordList<VLOrderCategory>();
    double cellHeight;

    QWidget* mainView;
    QLabel* pointLabel;
    QLabel* orderClassifyLabel;
    QLabel* lineLabel1;
    TableView* tableView;
    QLabel* sumTextLabel;
    QLabel* sumLabel;

    virtual void initTableViewBackControls() = 0;

protected:
    ServiceOrderCardCell(const QString& reuseIdentifier, const QString& lineIdentifier, double initialHeight,
                         int cardTop, QWidget* parent);

    // The lines, the name and the total of the order.
    void fillCard(const VLOrder& order);
    // Fits the card and the line table to `count` lines at the current cellHeight.
    void sizeCard(int count);
    // The bottom of the line table, where the parts under it start.
    int linesBottom() const;

    // A hairline of the card: one pixel whatever the screen's scale.
    static QLabel* hairline(const QString& objectName, QWidget* parent, int y);

private:
    int numberOfRows(TableView& table, int section) override;
    TableViewCell* cellForRow(TableView& table, const IndexPath& indexPath) override;

    QString m_lineIdentifier;
    qint64 m_orderId = 0;
};
