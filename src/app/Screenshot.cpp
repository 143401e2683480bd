#include "Screenshot.h"

#include "TForm1.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace orvane
{

bool ScheduleScreenshot(TForm1 &form)
{
    const QString target = qEnvironmentVariable("ORVANE_SCREENSHOT");
    if (target.isEmpty())
        return false;
    form.ShowExitBox = false;
    const QString classPath = qEnvironmentVariable("ORVANE_SCREENSHOT_CLASS");
    if (!classPath.isEmpty())
        form.session().OpenClassFile(classPath);
    // Give the window a moment to be shown and painted before it is grabbed.
    QTimer::singleShot(800, &form, [&form, target] {
        const bool saved = form.grab().save(target, "PNG");
        if (!saved)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return true;
}

} // namespace orvane
