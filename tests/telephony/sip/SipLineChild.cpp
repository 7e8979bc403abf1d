// Opens the SIP line of the application folder given first and, when a number follows, calls it and
// records the call into the file named third; then says "ready" and waits to be killed, as a program
// that crashes in the middle of a call.
#include "platform/AppFolder.h"
#include "telephony/UboxU.h"
#include "telephony/sip/SipUbox.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void UBOX_CALL Ignore(UBOX_HANDLE, int, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SetApplicationFolderOverride(QString::fromLocal8Bit(argv[1]));
    const int opened = ubox_open(Ignore, 0);
    int dialed = UBOX_SUCCESS;
    if (opened == UBOX_SUCCESS && argc > 2) {
        ubox_soft_hook_off(SipUbox::DeviceHandle);
        dialed = ubox_send_dtmf(SipUbox::DeviceHandle, argv[2]);
        if (dialed == UBOX_SUCCESS && argc > 3 && ubox_record_file(SipUbox::DeviceHandle, argv[3], 0) < 1)
            dialed = UBOX_ERR_CANNOT_CREATE_FILE;
    }
    std::printf("%s %d %d\n", opened == UBOX_SUCCESS && dialed == UBOX_SUCCESS ? "ready" : "failed", opened, dialed);
    std::fflush(stdout);
    return app.exec();
}
