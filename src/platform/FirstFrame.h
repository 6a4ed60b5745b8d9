#pragma once

#include <functional>

class QWidget;

// Runs `work` once `window` has painted its first frame, or at the next turn of the event loop when
// it has already or is not shown: start-up work that the first frame does not need waits until the
// customer sees something.
void afterFirstFrame(QWidget* window, std::function<void()> work);
