#pragma once

#include <functional>

class QWidget;

// Runs `work` once the window of `widget` has painted its first frame (however late it is shown), or
// at the next turn of the event loop when it has already: start-up work that the first frame does
// not need waits until the customer sees something.
void afterFirstFrame(QWidget* widget, std::function<void()> work);

// The start's first frame: the app's launch holds back work that can wait (finding and decoding
// pictures) until `window` has painted its first frame, or is gone. Outside a launch, in tests and
// screens shown on their own, nothing is held.
void holdUntilStartFrame(QWidget* window);
// Runs `work` at once, or once the start's first frame is out when a launch is still waiting for it.
void afterStartFrame(std::function<void()> work);
// Work that fills `widget` with what its first sight shows: done at once outside a launch. During a
// launch it waits for the first show of `widget`, when the page around it has been laid out: done
// then if any of `widget` is in sight, so that the start's first frame shows it, and otherwise once
// that frame is out, before the customer can scroll it into view, and before the work it asks
// to wait for the frame (the pictures of the labels it makes, which are looked up for their size).
void fillInSightOrAfterStartFrame(QWidget* widget, std::function<void()> work);
