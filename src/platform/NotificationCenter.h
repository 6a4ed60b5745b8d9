#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <mutex>
#include <vector>

struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

// Named notifications between screens. Observers run synchronously on the posting thread.
// An observer tied to an owner is dropped when the owner is destroyed.
class NotificationCenter {
public:
    using ObserverId = quint64;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    ObserverId addObserver(const QString& name, QObject* owner, Handler handler);
    void removeObserver(ObserverId id);
    // Every observer of the owner, or only those of one name.
    void removeObserver(QObject* owner, const QString& name = {});
    void postNotificationName(const QString& name, const QVariant& object = {},
                              const QVariantMap& userInfo = {});
    int observerCount(const QString& name) const;

private:
    struct Observer {
        ObserverId id;
        QString name;
        bool owned;
        QPointer<QObject> owner;
        std::shared_ptr<Handler> handler;
    };

    mutable std::mutex m_mutex;
    std::vector<Observer> m_observers;
    ObserverId m_nextId = 1;
};
