#include "telephony/Dialer.h"

bool NeedsOffHookPause(int productId)
{
    return productId == 1 || productId == 4;
}

int SendDialString(UBOX_HANDLE handle, const QString& digits, const DialPause& pause)
{
    ubox_soft_hook_off(handle);
    if (NeedsOffHookPause(ubox_get_product_ID(handle))) {
        ubox_soft_hook_off(handle);
        if (pause)
            pause(DialPauseMs);
    }
    return ubox_send_dtmf(handle, digits.toUtf8().constData());
}
