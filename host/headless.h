#pragma once

// Readies a program of this folder to run without a desktop, before its
// QApplication is made: without a display it runs on the offscreen platform,
// and without XDG_RUNTIME_DIR on a private runtime folder of the user's.
void prepareHeadlessRun();
