#pragma once

#include <functional>

class QWidget;

// Runs `work` once the window of `widget` has painted its first frame (however late it is shown), or
// at the next turn of the event loop when it has already: start-up work that the first frame does
// not need waits until the customer sees something.
void afterFirstFrame(QWidget* widget, std::function<void()> work);
