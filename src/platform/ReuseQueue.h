#pragma once

#include "platform/ReusableView.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

// The views of rows that have scrolled away, kept by reuse identifier, and the factories registered
// for each identifier. A list or grid owns one and takes every view it hands out from it.
class ReuseQueue {
public:
    using Factory = std::function<ReusableView*()>;

    ~ReuseQueue();

    void registerFactory(const QString& identifier, Factory factory);
    bool hasFactory(const QString& identifier) const { return m_factories.contains(identifier); }
    // A parked view of the identifier, else a new one from its factory, else nullptr.
    ReusableView* dequeue(const QString& identifier);
    // A fresh view from the factory, never shown, for measuring.
    ReusableView* make(const QString& identifier) const;
    // Parks the view hidden under its identifier; a view without one is deleted once control returns
    // to the event loop, since it may be the sender of the click that caused the reload.
    void enqueue(ReusableView* view);
    void clear();

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, std::vector<QPointer<ReusableView>>> m_parked;
};
