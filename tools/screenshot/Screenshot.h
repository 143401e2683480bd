#pragma once
// A picture of the window for the documentation: when ORVANE_SCREENSHOT names a PNG path, the window
// (with the class ORVANE_SCREENSHOT_CLASS loaded and the pack ORVANE_SCREENSHOT_PACK applied to it, if
// given; maximised when ORVANE_SCREENSHOT_MAXIMISED is 1) is saved there and the program ends.

namespace orvane
{

class MainWindow;

// Returns true when a screenshot was asked for; the program then quits by itself.
bool ScheduleScreenshot(MainWindow &form);

} // namespace orvane
