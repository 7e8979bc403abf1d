/*
 * Runs quick-dial segments against a real box handle, recording each answer and counting accepted
 * segments so that waitForKeys can hold until the line has sounded them all.
 */
#include "common/RealTimeQuickDial.h"

#include "platform/pPublic.h"
#include "telephony/Dialer.h"

#include <QCoreApplication>

RealTimeQuickDialHost::RealTimeQuickDialHost(UBOX_HANDLE handle, std::function<int()> keysSounded)
    : m_handle(handle), m_keysSounded(std::move(keysSounded))
{}

void RealTimeQuickDialHost::processEvents()
{
    QCoreApplication::processEvents();
}

void RealTimeQuickDialHost::dial(const QString& digits)
{
    const int result = SendDialString(m_handle, digits, {});
    m_results.append(result);
    if (result == UBOX_SUCCESS)
        ++m_accepted;
}

void RealTimeQuickDialHost::waitForKeys(const QString&)
{
    if (!m_keysSounded)
        return;
    // Polls every millisecond with no time limit.
    while (m_keysSounded() < m_accepted)
        Delay(1);
}

void RealTimeQuickDialHost::wait(int ms)
{
    Delay(ms);
}
