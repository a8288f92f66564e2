// Screenshots on a script's request: recorded now, read back from the framebuffer when the shell next prepares
// the surface for presenting, and written as PNG on the writer thread.
#pragma once

#include <string>

class Image;

// Records a capture of the next presented frame into the documents folder joined with fileName; super size
// clamped to 0..16 (2 or more renders the frame that many times larger in each direction). A later request
// before the capture replaces this one. A name that is absolute or holds a ".." component is refused with an
// error and leaves any earlier request in place.
void QueueScreenshot(const std::string& fileName, int superSize);
bool IsScreenshotPending();
// With the main framebuffer bound: reads it back and hands the image to the writer thread; ends the pending
// state whatever happens.
void CapturePendingScreenshot();
// Waits for a file being written to be complete.
void WaitForScreenshotWriter();

// The pending request as recorded (empty path when none), for the shell and tests.
const std::string& GetPendingScreenshotPath();
int GetPendingScreenshotSuperSize();

// Whether a screenshot name stays inside the folder it is joined to: relative, without ".." components.
bool IsSafeScreenshotName(const std::string& fileName);
// Copies frame (w x h, RGBA32) into every n-th pixel of large ((n w) x (n h), RGBA32), offset by (i, j):
// pixel (x, y) goes to (n x + i, n y + j).
void InterleaveScreenshotSubFrame(Image& large, const Image& frame, int n, int i, int j);
