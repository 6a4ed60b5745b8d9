/*
 * Runs list animations as eased value steps, or jumps straight to the end value when a
 * process-wide flag makes them immediate; start returns the running animation, and stop ends it
 * and clears the caller's pointer.
 */
#include "platform/ListAnimation.h"

#include <QVariantAnimation>
#include <atomic>

namespace {
std::atomic_bool g_immediate{false};
}

namespace ListAnimation {

int duration(int ms) {
    return g_immediate ? 0 : ms;
}
void setImmediate(bool immediate) {
    g_immediate = immediate;
}
bool isImmediate() {
    return g_immediate;
}

QVariantAnimation* start(QObject* owner, const QVariant& from, const QVariant& to, int ms,
                         std::function<void(const QVariant&)> step, std::function<void()> done) {
    const int length = duration(ms);
    // With no length or equal ends, step gets the final value and done runs before start returns;
    // nullptr tells the caller nothing is running.
    if (length == 0 || from == to) {
        step(to);
        if (done)
            done();
        return nullptr;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(length);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, std::move(step));
    // The animation deletes itself on finishing, so a pointer the caller kept is stale after done.
    QObject::connect(animation, &QVariantAnimation::finished, owner, [animation, done = std::move(done)] {
        animation->deleteLater();
        if (done)
            done();
    });
    animation->start();
    return animation;
}

void stop(QVariantAnimation*& animation) {
    if (!animation)
        return;
    // Dropping every connection first means step and done hear nothing more from a stopped
    // animation.
    animation->disconnect();
    animation->stop();
    animation->deleteLater();
    animation = nullptr;
}

} // namespace ListAnimation
