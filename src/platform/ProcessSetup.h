#pragma once

// What the process must settle before its QApplication exists. The app's main() calls it first,
// and so does the tests' main, so web pages start in tests exactly as they do in the app.
void prepareProcess();
