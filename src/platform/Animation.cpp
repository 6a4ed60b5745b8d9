/*
 * Holds one process-wide duration scale and runs every timed progress callback through it: run
 * drives a 0-to-1 QVariantAnimation parented to the owner that deletes itself when stopped, or
 * calls step and then finished at once when the scaled length is 0.
 */
#include "platform/Animation.h"

#include <QVariantAnimation>
#include <cmath>

namespace {
double g_scale = 1.0;
}

namespace Animation {

void setDurationScale(double scale) {
    g_scale = scale < 0 ? 0 : scale;
}

double durationScale() {
    return g_scale;
}

int scaled(int ms) {
    // 300 ms at scale 0.5 gives 150, while 1 ms at 0.4 rounds to 0 and so runs instantly.
    return ms <= 0 ? 0 : int(std::lround(ms * g_scale));
}

QVariantAnimation* run(QObject* owner, int ms, std::function<void(double)> step,
                       std::function<void()> finished, QEasingCurve curve) {
    const int duration = scaled(ms);
    if (duration == 0) {
        if (step)
            step(1.0);
        if (finished)
            finished();
        return nullptr;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->setEasingCurve(curve);
    if (step)
        QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                         [step](const QVariant& value) { step(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, animation, [animation, finished] {
        if (finished)
            finished();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

} // namespace Animation
