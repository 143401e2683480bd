// Program start: the one window and its event loop.

#include "MainWindow.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    if (!orvane::InstallQtTranslations())
        std::fputs("orvane: Qt's Chinese translations (qtbase_zh_CN.qm) were not found; the file dialogs and "
                   "standard buttons stay English\n",
                   stderr);
    orvane::MainWindow form;
    form.show();
    // A file named on the command line (the desktop's "Open with") opens once the window is up.
    QTimer::singleShot(0, &form, [&form] { form.openCommandLine(QCoreApplication::arguments()); });
    return app.exec();
}
