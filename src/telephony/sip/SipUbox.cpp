/*
 * Runs the voice-box operations against a baresip agent kept on a thread of its own, behind one
 * process-wide instance. open checks the settings, creates the thread and the agent, moves the
 * agent there and waits for its start; every later operation goes through onLine, which takes the
 * mutex, checks that the line is open and the handle matches, then runs on the agent's thread and
 * keeps the agent's reason. The mutex stays held while the agent works, so callers queue behind
 * one another, and only cancelOpen reaches the agent without it.
 */
#include "telephony/sip/SipUbox.h"

#include "telephony/sip/BaresipAgent.h"
#include "telephony/sip/SipSettings.h"

#include <QString>
#include <QThread>

namespace {

// Runs f on the agent's thread and waits for its result.
template <typename F>
int OnAgentThread(BaresipAgent* agent, F&& f)
{
    // A blocking queued call to the caller's own thread would deadlock, so f runs directly there.
    if (QThread::currentThread() == agent->thread())
        return f();
    // Kept as the answer if the call never reaches the agent.
    int result = UBOX_ERR_SYSTEM;
    QMetaObject::invokeMethod(
        agent, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

}

SipUbox& SipUbox::instance()
{
    static SipUbox box;
    return box;
}

SipUbox::~SipUbox()
{
    std::lock_guard lock(m_mutex);
    shutDown();
}

int SipUbox::open(UboxEventFunction eventFunction, int /*reserved*/)
{
    std::lock_guard lock(m_mutex);
    if (!eventFunction)
        return UBOX_ERR_INVALID_ARGUMENT;
    // An open line answers success; the new event function is not taken.
    if (m_agent)
        return UBOX_SUCCESS;
    m_lastReason.clear();
    m_recordFault.clear();
    // Cleared before the start, so a cancel left from an earlier open does not stop this one.
    m_cancelOpen = false;
    const SipSettings settings = ReadSipSettings();
    QString key;
    QString rule;
    // A nonzero code names the setting and its rule in key and rule; the line is not started.
    if (const int code = CheckSipSettings(settings, &key, &rule)) {
        m_lastReason = QStringLiteral("Velmora.ini 中的设置 %1 %2").arg(key, rule).toUtf8();
        return code;
    }
    SipLineState::Rules keys;
    keys.inbandDtmf = settings.inbandDtmf;
    keys.toneOnMs = settings.toneOnMs;
    keys.toneOffMs = settings.toneOffMs;
    m_keyPeriodMs = SipLineState::keyPeriodMs(keys);

    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("SIP line"));
    m_agent = new BaresipAgent(eventFunction, DeviceHandle, &m_cancelOpen);
    m_agent->setFarEndAudio(&m_farEnd);
    // Moved before the thread starts, so start and every later operation run on that thread.
    m_agent->moveToThread(m_thread);
    m_thread->start();
    const int code = OnAgentThread(m_agent, [&] { return m_agent->start(settings); });
    m_lastReason = m_agent->lastReason().toUtf8();
    if (code != UBOX_SUCCESS)
        shutDown();
    return code;
}

void SipUbox::shutDown()
{
    if (!m_agent)
        return;
    // The agent's objects belong to its thread and end there; its events end with it.
    BaresipAgent* agent = m_agent;
    // Cleared first, so a second shutDown (close, then the destructor) returns at once.
    m_agent = nullptr;
    OnAgentThread(agent, [&] {
        delete agent;
        return 0;
    });
    // The thread stops only after the agent was deleted on it.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

int SipUbox::close()
{
    std::lock_guard lock(m_mutex);
    shutDown();
    return UBOX_SUCCESS;
}

template <typename F>
int SipUbox::onLine(UBOX_HANDLE handle, bool needsLine, F&& operation)
{
    std::lock_guard lock(m_mutex);
    if (!m_agent)
        return UBOX_ERR_DEVICE_NOT_OPEN;
    if (handle != DeviceHandle)
        return UBOX_ERR_INVALID_HANDLE;
    return OnAgentThread(m_agent, [&] {
        m_agent->clearReason();
        // Operations that need the line fail with the agent's availability code without running.
        int code = needsLine ? m_agent->availability() : UBOX_SUCCESS;
        if (code == UBOX_SUCCESS)
            code = operation(*m_agent);
        m_lastReason = m_agent->lastReason().toUtf8();
        return code;
    });
}

int SipUbox::keyPeriodMs()
{
    std::lock_guard lock(m_mutex);
    return m_keyPeriodMs;
}

QByteArray SipUbox::lastReason()
{
    std::lock_guard lock(m_mutex);
    // The line's events (a call that did not get through) give reasons too, between operations.
    if (m_agent)
        OnAgentThread(m_agent, [&] {
            m_lastReason = m_agent->lastReason().toUtf8();
            return 0;
        });
    return m_lastReason;
}

int SipUbox::getWorkMode()
{
    std::lock_guard lock(m_mutex);
    return m_agent ? UBOX_WORK_MODE_RECORD : UBOX_ERR_DEVICE_NOT_OPEN;
}

int SipUbox::getLineState(UBOX_HANDLE handle)
{
    return onLine(handle, false, [](BaresipAgent& agent) { return agent.lineState(); });
}

int SipUbox::softHookOff(UBOX_HANDLE handle)
{
    return onLine(handle, true, [](BaresipAgent& agent) { return agent.hookOff(); });
}

int SipUbox::getProductId(UBOX_HANDLE handle)
{
    return onLine(handle, false, [](BaresipAgent&) { return ProductId; });
}

int SipUbox::sendDtmf(UBOX_HANDLE handle, const char* digits)
{
    return onLine(handle, true, [&](BaresipAgent& agent) {
        return digits ? agent.sendKeys(DtmfKeysOf(digits)) : UBOX_ERR_INVALID_ARGUMENT;
    });
}

int SipUbox::recordFile(UBOX_HANDLE handle, const char* path, int /*reserved*/)
{
    return onLine(handle, false, [&](BaresipAgent& agent) {
        return path && *path ? agent.startRecording(QString::fromUtf8(path)) : UBOX_ERR_INVALID_ARGUMENT;
    });
}

int SipUbox::stopRecord(UBOX_HANDLE handle)
{
    return onLine(handle, false, [this](BaresipAgent& agent) {
        const int code = agent.stopRecord();
        // Copied at each stop, so recordFault still answers after the agent has gone.
        m_recordFault = agent.recordFault().toStdString();
        return code;
    });
}

std::string SipUbox::recordFault(UBOX_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    // Answers without checking that the line is open.
    return handle == DeviceHandle ? m_recordFault : std::string();
}

void SipUbox::cancelOpen()
{
    // No lock: open holds the mutex while the agent's start waits, and this must still reach the
    // flag.
    m_cancelOpen = true;
}
