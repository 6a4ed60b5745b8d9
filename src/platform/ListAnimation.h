#pragma once

#include <QVariant>
#include <functional>

class QObject;
class QVariantAnimation;

// One switch for the durations of the list, grid, picker and paging animations, so that tests can make
// every one of them immediate.
namespace ListAnimation {

// The duration to use for an animation that would take `ms` milliseconds: 0 while immediate.
int duration(int ms);
void setImmediate(bool immediate);
bool isImmediate();

// Runs `step` from `from` to `to` over `ms` (eased out), then `done`. When the duration is 0 both run
// at once and nullptr is returned; otherwise the running animation, a child of `owner`, which deletes
// itself when finished. Stopping it early skips `done`.
QVariantAnimation* start(QObject* owner, const QVariant& from, const QVariant& to, int ms,
                         std::function<void(const QVariant&)> step, std::function<void()> done = {});
// Stops an animation that `start` returned, without its `done`, and forgets it.
void stop(QVariantAnimation*& animation);

} // namespace ListAnimation
