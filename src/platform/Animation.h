#pragma once

#include <QEasingCurve>
#include <functional>

class QObject;
class QVariantAnimation;

// Every animation of the app runs through here, so that one scale can make them all instant
// (tests set it to 0 and never wait on a transition).
namespace Animation {

void setDurationScale(double scale);
double durationScale();
// The duration that an animation of `ms` milliseconds really takes.
int scaled(int ms);

// Runs `step` with the progress from 0 to 1 over `ms` milliseconds, then `finished`. With a scaled
// duration of 0 both run at once, before this returns, and nothing is returned. The animation
// belongs to `owner` and stops, without `finished`, when the owner is destroyed.
QVariantAnimation* run(QObject* owner, int ms, std::function<void(double progress)> step,
                       std::function<void()> finished = {}, QEasingCurve curve = QEasingCurve::InOutQuad);

} // namespace Animation
