#pragma once

#include <functional>

// The two queues the app uses: the main thread's event loop and a pool for background work.
void dispatchMain(std::function<void()> block);
void dispatchGlobal(std::function<void()> block);
bool isMainThread();
