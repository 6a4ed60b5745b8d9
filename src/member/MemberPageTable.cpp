/*
 * Builds the shared member-page table.
 */
#include "member/MemberPageTable.h"

#include "platform/TableView.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QVBoxLayout>

// The page and the table are both painted #eff4f7. The zero-margin vertical layout makes the table
// fill the page. The caller then registers cells and sets the data source and delegate.
TableView* addMemberPageTable(QWidget* page) {
    const QColor grey = colorWithHexString(QStringLiteral("#eff4f7"), 1.0);
    fillBackground(page, grey);
    auto* tableView = new TableView(page);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setBackgroundColor(grey);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tableView);
    return tableView;
}
