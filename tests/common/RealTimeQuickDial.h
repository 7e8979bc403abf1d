#pragma once

#include "telephony/QuickDial.h"
#include "telephony/UboxU.h"

#include <QList>
#include <functional>

// A quick-dial run as the window makes it, on the real clock: the keys of every segment go through the
// one dialer to the box, and the waits keep events flowing as the program's own waits do. The run is
// never stopped and its window never ends.
class RealTimeQuickDialHost : public QuickDialHost
{
public:
    // keysSounded, when given, tells how many dialed segments the line has finished sounding; the run
    // then lets each segment sound out before its wait starts, as the window does. Without it the host
    // cannot hear the line.
    explicit RealTimeQuickDialHost(UBOX_HANDLE handle, std::function<int()> keysSounded = {});

    void processEvents() override;
    bool isEnding() const override { return false; }
    bool takeStopRequest() override { return false; }
    void monitor(const QString&) override {}
    void dial(const QString& digits) override;
    void waitForKeys(const QString& digits) override;
    void wait(int ms) override;

    // What the box answered to each segment's keys, in the order dialed.
    const QList<int>& results() const { return m_results; }

private:
    UBOX_HANDLE m_handle;
    std::function<int()> m_keysSounded;
    QList<int> m_results;
    int m_accepted = 0;  // segments the box took, the ones the line will sound
};
