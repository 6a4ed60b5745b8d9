#pragma once

// What the process must settle before its QApplication exists. The app's main() calls it first,
// and so does the tests' main, so web pages start in tests exactly as they do in the app.
void prepareProcess();

// What web pages need of the process, settled before the web engine is first opened: the GL
// context that Qt shares with the engine's pages. It costs the GL driver and some 60 MiB on a
// display, so WebView makes it for the first page rather than every start. False where pages cannot
// be shown: a display on which that context cannot be made, where opening the engine would crash.
bool prepareWebPages();

// Grows the heap by what the start allocates before its first frame, and makes it present in one
// go rather than one page fault at a time, and has every thread allocate from it. Only the app's
// main() calls it: it leaves the heap's slack at that size for the process's life.
void reserveStartHeap();
