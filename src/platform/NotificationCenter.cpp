/*
 * Keeps a mutex-guarded list of observers, each with a name, an optional owner watched through
 * QPointer and a shared handler, and calls the matching handlers synchronously when a name is
 * posted. addObserver hands out increasing ids and ties each owned observer to its owner's
 * destroyed signal. Posting copies the matching handlers under the lock, then calls them with the
 * lock released, checking each one again just before its call.
 */
#include "platform/NotificationCenter.h"

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const QString& name, QObject* owner,
                                                               Handler handler) {
    // An empty handler is not stored, and 0 is returned, an id that m_nextId, starting at 1, never
    // hands out.
    if (!handler)
        return 0;
    std::lock_guard lock(m_mutex);
    const ObserverId id = m_nextId++;
    // owned records that an owner was given, so that a null QPointer later means the owner died
    // rather than that there never was one.
    m_observers.push_back(
        {id, name, owner != nullptr, QPointer<QObject>(owner), std::make_shared<Handler>(std::move(handler))});
    if (owner) {
        // Destruction of the owner re-enters removeObserver, which takes the lock itself.
        QObject::connect(owner, &QObject::destroyed, [this, id] { removeObserver(id); });
    }
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_observers, [id](const Observer& o) { return o.id == id; });
}

void NotificationCenter::removeObserver(QObject* owner, const QString& name) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_observers, [&](const Observer& o) {
        // Only owned observers match, so passing a null owner never removes ownerless ones; an
        // empty name matches every name.
        return o.owned && o.owner == owner && (name.isEmpty() || o.name == name);
    });
}

void NotificationCenter::postNotificationName(const QString& name, const QVariant& object,
                                              const QVariantMap& userInfo) {
    // Observers may add or remove observers while they run: call a snapshot, and skip any that
    // were removed or whose owner died in the meantime.
    std::vector<std::pair<ObserverId, std::shared_ptr<Handler>>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& o : m_observers) {
            if (o.name == name && (!o.owned || o.owner))
                targets.emplace_back(o.id, o.handler);
        }
    }
    const Notification notification{name, object, userInfo};
    for (const auto& [id, handler] : targets) {
        bool alive = false;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& o : m_observers) {
                if (o.id == id) {
                    // A handler runs only if its observer is still listed and its owner, if it has
                    // one, still lives; the lock is released before the call, so the handler may
                    // add or remove observers.
                    alive = !o.owned || !o.owner.isNull();
                    break;
                }
            }
        }
        if (alive)
            (*handler)(notification);
    }
}

int NotificationCenter::observerCount(const QString& name) const {
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const auto& o : m_observers)
        count += (o.name == name && (!o.owned || o.owner)) ? 1 : 0;
    return count;
}
