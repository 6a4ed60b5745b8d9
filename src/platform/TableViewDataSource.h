#pragma once

#include "platform/IndexPath.h"

#include <QString>

class QWidget;
class TableView;
class TableViewCell;

// What a TableView shows: sections, rows, their heights, section header and footer views, and which
// rows may be deleted by a swipe. Heights below 0 take the table's defaults (rowHeight,
// sectionHeaderHeight, sectionFooterHeight).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSections(TableView& tableView) {
        Q_UNUSED(tableView);
        return 1;
    }
    virtual int numberOfRows(TableView& tableView, int section) = 0;
    // Usually a cell from tableView.dequeueReusableCell, filled for the row. The table owns it.
    virtual TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) = 0;

    // Asked once per index path; the answer is kept until the row, its section or the table reloads.
    virtual int heightForRow(TableView& tableView, const IndexPath& indexPath) {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
        return -1;
    }
    virtual int heightForHeader(TableView& tableView, int section) {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return -1;
    }
    virtual int heightForFooter(TableView& tableView, int section) {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return -1;
    }
    // The table owns the view it gets and asks again after a reload of its section.
    virtual QWidget* viewForHeader(TableView& tableView, int section) {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return nullptr;
    }
    virtual QWidget* viewForFooter(TableView& tableView, int section) {
        Q_UNUSED(tableView);
        Q_UNUSED(section);
        return nullptr;
    }

    virtual bool canEditRow(TableView& tableView, const IndexPath& indexPath) {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
        return false;
    }
    virtual QString titleForDeleteConfirmation(TableView& tableView, const IndexPath& indexPath) {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
        return QStringLiteral("删除");
    }
};
