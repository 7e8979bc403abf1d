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

int KeysSoundDeadlineMs(const QString& digits, int keyPeriodMs)
{
    static const QString keys = QStringLiteral("0123456789*#ABCD");
    qsizetype count = 0;
    for (const QChar c : digits)
        if (keys.contains(c))
            ++count;
    // Beyond a few hundred keys the wait is as good as endless; keep it within the timers' range.
    const qint64 perKey = qint64(qMax(keyPeriodMs, 0)) + KeySoundSlackMs;
    return int(qMin<qint64>(KeysSoundMarginMs + qint64(count) * perKey, 24 * 3600 * 1000));
}
