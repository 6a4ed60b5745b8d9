#pragma once

#include <QtGlobal>

// Which replies of a list may still touch its rows. Every load takes a ticket when it is asked
// and shows it when its reply comes, so that a reply lands only on the rows it was asked for:
// - a first page (or a whole list) gives way to a refresh asked after it;
// - a first page asked before the customer changed the rows (deleted, cancelled, paid) would
//   bring back what the customer did away with, so the list asks for it again;
// - a further page continues the rows it was asked after: once a first page has replaced them,
//   it would sit below rows it does not follow, leaving a gap that paging never fills.
class ListReplies {
public:
    struct Ticket {
        quint64 refresh = 0;
        quint64 replacement = 0;
        quint64 change = 0;
    };
    enum class FirstPage { Apply, Superseded, AskAgain };

    Ticket firstPageAsked();
    Ticket nextPageAsked() const;
    // For a first page that came with rows: Apply counts the rows as replaced from then on.
    FirstPage firstPageArrived(const Ticket& ticket);
    // False once a later refresh was asked: the answer of that one is what the list shows.
    bool isLatestRefresh(const Ticket& ticket) const { return ticket.refresh == m_refreshes; }
    bool nextPageBelongs(const Ticket& ticket) const { return ticket.replacement == m_replacements; }
    void rowsChangedByCustomer() { ++m_changes; }

private:
    quint64 m_refreshes = 0;
    quint64 m_replacements = 0;
    quint64 m_changes = 0;
};
