#pragma once

#include "platform/NetworkEngine.h"

#include <QString>

// The network engine, from the library built with the app (found next to the executable, else
// where the build put it), opened on first use from any thread. Null when the library cannot be
// opened; `error` then says why, naming the library.
NetworkEngine* networkEngine(QString* error = nullptr);

// The library that sessions and connections made from now on come from: empty for the one built
// with the app. For tests.
void setNetworkLibrary(const QString& path);
