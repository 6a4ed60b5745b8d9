#pragma once

#include "api/NetworkManager.h"

// A list endpoint's success callback that hands on the reply alone, for tests about the request
// and the reply's handling rather than the records.
struct ReplyOnly {
    NetworkManager::Success success;

    template <class... Lists> void operator()(const QJsonObject& reply, const Lists&...) const {
        if (success)
            success(reply);
    }
};

// The same, keeping the records where the test reads them.
template <class T> struct ReplyKeepingList {
    NetworkManager::Success success;
    RecordList<T>* kept;

    void operator()(const QJsonObject& reply, const RecordList<T>& list) const {
        *kept = list;
        if (success)
            success(reply);
    }
};
