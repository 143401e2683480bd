// orvane-screenshot: the window as it opens, drawn into a PNG for the documentation. A tool of the
// source tree, not part of the installed program.

#include "MainWindow.h"
#include "QtTranslations.h"
#include "Screenshot.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::InstallQtTranslations();
    orvane::MainWindow form;
    form.show();
    if (!orvane::ScheduleScreenshot(form)) {
        std::fputs("orvane-screenshot: set ORVANE_SCREENSHOT to the PNG file to write\n", stderr);
        return 2;
    }
    return app.exec();
}
