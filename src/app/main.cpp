// Program start: the one window and its event loop.

#include "Screenshot.h"
#include "TForm1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::TForm1 form;
    form.show();
    orvane::ScheduleScreenshot(form);
    return app.exec();
}
