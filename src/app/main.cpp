#include "app/Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Qt's FFmpeg media backend crashes without a sound device; GStreamer copes.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    if (!StartUp())
        return 1;
    // The windows are not built yet: the database opened, so the program ends here.
    ShutDown();
    return 0;
}
