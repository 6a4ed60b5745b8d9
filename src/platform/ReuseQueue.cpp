/*
 * Parks views by reuse identifier and hands back the most recently parked first. Parked views
 * deleted elsewhere turn null through QPointer and are skipped. An empty list falls back to the
 * registered factory.
 */
#include "platform/ReuseQueue.h"

ReuseQueue::~ReuseQueue() {
    clear();
}

void ReuseQueue::registerFactory(const QString& identifier, Factory factory) {
    m_factories.insert(identifier, std::move(factory));
}

ReusableView* ReuseQueue::dequeue(const QString& identifier) {
    // Indexing makes an empty list for an identifier never seen.
    auto& parked = m_parked[identifier];
    while (!parked.empty()) {
        QPointer<ReusableView> view = parked.back();
        parked.pop_back();
        if (view) {
            view->prepareForReuse();
            return view;
        }
    }
    return make(identifier);
}

ReusableView* ReuseQueue::make(const QString& identifier) const {
    const auto factory = m_factories.constFind(identifier);
    // An unregistered identifier or an empty factory gives nullptr.
    if (factory == m_factories.constEnd() || !*factory)
        return nullptr;
    ReusableView* view = (*factory)();
    // A view made without an identifier takes the one it was made for, so enqueue parks it instead
    // of deleting it.
    if (view && view->reuseIdentifier().isEmpty())
        view->setReuseIdentifier(identifier);
    return view;
}

void ReuseQueue::enqueue(ReusableView* view) {
    if (!view)
        return;
    view->hide();
    if (view->reuseIdentifier().isEmpty()) {
        view->deleteLater();
        return;
    }
    m_parked[view->reuseIdentifier()].push_back(view);
}

void ReuseQueue::clear() {
    // Only parked views are deleted, and only once control returns to the event loop; views handed
    // out stay their owners'.
    for (auto& parked : m_parked)
        for (const auto& view : parked)
            if (view)
                view->deleteLater();
    m_parked.clear();
}
