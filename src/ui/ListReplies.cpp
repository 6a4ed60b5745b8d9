/*
 * Hands out tickets that copy the list's three counters and judges each arriving reply against the
 * counters as they are now.
 */
#include "ui/ListReplies.h"

ListReplies::Ticket ListReplies::firstPageAsked() {
    // Only a first-page request raises the refresh count, so every earlier ticket stops being the
    // latest refresh.
    return {++m_refreshes, m_replacements, m_changes};
}

ListReplies::Ticket ListReplies::nextPageAsked() const {
    return {m_refreshes, m_replacements, m_changes};
}

ListReplies::FirstPage ListReplies::firstPageArrived(const Ticket& ticket) {
    if (!isLatestRefresh(ticket))
        return FirstPage::Superseded;
    // Checked after the refresh test: a superseded reply is dropped even if the rows also changed.
    if (ticket.change != m_changes)
        return FirstPage::AskAgain;
    ++m_replacements;
    return FirstPage::Apply;
}
