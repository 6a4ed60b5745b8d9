#pragma once

#include "platform/ReuseQueue.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The widgets a list or grid shows right now, by the index path (or section) they show. Views that
// leave go back to the reuse queue.
template <typename View, typename Key> class VisibleViews {
public:
    View* find(const Key& key) const {
        const auto it = m_views.find(key);
        return it == m_views.end() ? nullptr : it->second.data();
    }

    // The view shown for the key, else a new one from `make`, placed in `parent`; nullptr when `make`
    // gives none. `isNew` tells whether `make` was asked.
    View* obtain(const Key& key, const std::function<View*()>& make, QWidget* parent, bool* isNew = nullptr) {
        if (View* view = find(key)) {
            if (isNew)
                *isNew = false;
            return view;
        }
        if (isNew)
            *isNew = true;
        View* view = make();
        if (!view)
            return nullptr;
        if (view->parentWidget() != parent)
            view->setParent(parent);
        m_views[key] = view;
        return view;
    }

    // Gives back every view whose key fails `keep`.
    void keepIf(const std::function<bool(const Key&)>& keep, ReuseQueue& queue) {
        for (auto it = m_views.begin(); it != m_views.end();)
            if (!it->second || !keep(it->first)) {
                queue.enqueue(it->second);
                it = m_views.erase(it);
            } else {
                ++it;
            }
    }
    // `wanted` is sorted.
    void keepOnly(const std::vector<Key>& wanted, ReuseQueue& queue) {
        keepIf([&](const Key& key) { return std::binary_search(wanted.begin(), wanted.end(), key); }, queue);
    }
    void releaseAll(ReuseQueue& queue) {
        keepIf([](const Key&) { return false; }, queue);
    }

    std::vector<View*> views() const {
        std::vector<View*> views;
        for (const auto& [key, view] : m_views)
            if (view)
                views.push_back(view);
        return views;
    }
    std::vector<Key> keys() const {
        std::vector<Key> keys;
        for (const auto& [key, view] : m_views)
            if (view)
                keys.push_back(key);
        return keys;
    }
    std::optional<Key> keyOf(const View* view) const {
        for (const auto& [key, shown] : m_views)
            if (shown && shown == view)
                return key;
        return std::nullopt;
    }

private:
    std::map<Key, QPointer<View>> m_views;
};
