#include "app/Startup.h"
#include "app/pLoginShow.h"
#include "platform/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Qt's FFmpeg media backend crashes without a sound device; GStreamer copes.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QtDialogs::installChineseQtTexts();
    if (!StartUp())
        return 1;
    frmLoginShow->show();
    const int status = QApplication::exec();
    ShutDown();
    return status;
}
