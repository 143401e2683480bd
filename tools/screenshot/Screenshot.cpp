#include "Screenshot.h"

#include "MainWindow.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace orvane
{

bool ScheduleScreenshot(MainWindow &form)
{
    const QString target = qEnvironmentVariable("ORVANE_SCREENSHOT");
    if (target.isEmpty())
        return false;
    form.setPartingBoxShown(false);
    const QString classPath = qEnvironmentVariable("ORVANE_SCREENSHOT_CLASS");
    if (!classPath.isEmpty())
        form.session().OpenClassFile(classPath);
    // A pack applied to it shows the markers' colours and the replaced rows.
    const QString packPath = qEnvironmentVariable("ORVANE_SCREENSHOT_PACK");
    if (!packPath.isEmpty() && form.languagePack().ImportLanguagePackFile(packPath))
        form.languagePack().ApplyAllCommand(0);
    if (qEnvironmentVariableIntValue("ORVANE_SCREENSHOT_MAXIMISED") != 0) {
        form.showMaximized();
        // A virtual X server has no window manager to do it.
        if (const QScreen *screen = form.screen())
            form.setGeometry(screen->availableGeometry());
    }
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
