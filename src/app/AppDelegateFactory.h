#pragma once

#include "platform/ApplicationDelegate.h"

#include <memory>

// The delegate that main() gives the application.
std::unique_ptr<ApplicationDelegate> makeAppDelegate();
