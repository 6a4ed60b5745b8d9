#pragma once

#include "platform/IndexPath.h"

class TableView;

// What a TableView reports: a tapped row and a confirmed swipe delete.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    virtual void didSelectRow(TableView& tableView, const IndexPath& indexPath) {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
    }
    // The delete button of the row was clicked; the delegate removes the row and reloads.
    virtual void commitDelete(TableView& tableView, const IndexPath& indexPath) {
        Q_UNUSED(tableView);
        Q_UNUSED(indexPath);
    }
};
