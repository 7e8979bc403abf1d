// Dial strings and manual dialing: the one routine every dial string leaves through, the quick-dial
// run with its waits, manual entry, the virtual dial pad and the clear buttons.
#include "app/pMain.h"
#include "passengers/PassengerRow.h"
#include "platform/ControlTag.h"
#include "platform/Dialogs.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "telephony/BatchDialing.h"
#include "telephony/Dialer.h"
#include "telephony/LineHearing.h"
#include "telephony/QuickDial.h"
#include "telephony/VoiceBoxLink.h"
#include "telephony/VoiceBoxTexts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextOption>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {
const QString Prompt = QStringLiteral("提示");
}

// The window's side of a quick-dial run: its waits keep the window responsive, and other commands
// may run inside them.
class QuickDialWindowHost final : public QuickDialHost
{
public:
    explicit QuickDialWindowHost(TfrmMain& window) : m_window(window) {}

    void processEvents() override { QCoreApplication::processEvents(); }
    bool isEnding() const override { return m_window.m_ending; }
    bool takeStopRequest() override
    {
        const bool byLine = std::exchange(m_window.m_lineStoppedRun, false);
        return std::exchange(m_window.StopPlaying, false) || byLine;
    }
    bool stopRequested() const override { return m_window.m_lineStoppedRun; }
    void monitor(const QString& message) override { m_window.MonitorMessage(message); }
    void dial(const QString& digits) override { m_window.CallNumber(digits, -1); }
    void waitForKeys(const QString& digits) override
    {
        m_window.WaitForKeysOnLine(m_window.m_keysOnLine.lastSent(),
                                   KeysSoundDeadlineMs(digits, ubox_get_key_period()));
    }
    // The line ending the call ends the wait early; the stop button lets it run out.
    void wait(int ms) override
    {
        waitUntil(ms, [] { return false; });
    }
    bool canHearLine() const override { return m_window.m_hearing->canHear(); }
    QuietWaitEnd waitForQuiet(int ms) override
    {
        m_window.m_quietMs = LineHearing::QuietMs();
        if (waitUntil(ms, [this] { return m_window.LineQuietSinceKeys(); }))
            return QuietWaitEnd::Quiet;
        return m_window.m_lineStoppedRun || m_window.m_ending ? QuietWaitEnd::Stopped : QuietWaitEnd::Ceiling;
    }

private:
    // Waits up to ms, the window live, until done() is true; false when it was not.
    template <typename Done>
    bool waitUntil(int ms, Done done)
    {
        const QDeadlineTimer deadline(qMax(ms, 0));
        while (!m_window.m_lineStoppedRun && !m_window.m_ending) {
            if (done())
                return true;
            if (deadline.hasExpired())
                break;
            // Finer steps while the line is listened to: a quiet line is taken as soon as it is heard.
            Delay(int(qMin(deadline.remainingTime(), qint64(10))));
        }
        return done();
    }

    TfrmMain& m_window;
};

void TfrmMain::CallNumber(const QString& digits, int nextStep)
{
    // The pause for models 1 and 4 holds the whole window, as the box needs it quiet.
    const int result = SendDialString(UboxHandle, digits, [](int ms) { QThread::msleep(ulong(ms)); });
    if (result == UBOX_SUCCESS) {
        const std::uint64_t send = m_keysOnLine.sent();
        AppendDebug(QStringLiteral("0.成功拨号"));
        // The line may have a word on the send: keys that wait for the far end to answer are not
        // dialed yet.
        if (const QString note = m_voiceBox->lastReason(); !note.isEmpty())
            MonitorMessage(note);
        TellKeysSent(digits);
        if (nextStep == PassengerFinishedStep) {
            PassengerFinished(send, digits);
        } else if (nextStep >= 0) {
            BatchStep = nextStep;
            AwaitBatchKeys(send, digits);
        }
        return;
    }
    // A failed batch key ends the batch where it stands, and says why.
    if (nextStep != -1) {
        BatchSendFailed(result);
        return;
    }
    // The line's own reason (a number it will not call, the SIP status) follows the code's words.
    const QString reason = m_voiceBox->lastReason();
    if (Tag(Playing_) == 1) {
        MonitorMessage(QStringLiteral("拨号失败: ") + (reason.isEmpty() ? ConvertToMsgText(result) : reason));
        m_lineStoppedRun = true;
    }
    if (const auto failure = DialFailureFor(result))
        ShowMessage(this, Prompt, WithReason(failure->message, reason), MsgIcon::Error);
    else if (!reason.isEmpty())
        ShowMessage(this, Prompt, WithReason(ConvertToMsgText(result), reason), MsgIcon::Error);
}

void TfrmMain::PlayingClick_(QObject*)
{
    const QString text = ShowDigit_->toPlainText();
    if (text.isEmpty()) {
        ShowMessage(this, Prompt, QStringLiteral("没有可拨号的号码."), MsgIcon::Warning);
        return;
    }
    if (!UboxOpened) {
        AskToOpenVoiceBox();
        return;
    }
    if (!HasWaits(text)) {
        CallNumber(text, -1);
        return;
    }
    if (Tag(Playing_) == 1) {
        StopPlaying = true;
        return;
    }
    SetTag(Playing_, 1);
    MonitorMessage(QStringLiteral("开始拨号"));
    Playing_->setText(QStringLiteral("停止"));
    QuickDialWindowHost host(*this);
    try {
        if (!RunQuickDial(text, host))
            return;  // the window is going away
    } catch (...) {
        // The error is reported as any other; the button must not stay in its running look.
        EndQuickDialRun();
        throw;
    }
    MonitorMessage(QStringLiteral("完成"));
    EndQuickDialRun();
}

void TfrmMain::WaitForKeysOnLine(std::uint64_t send, int ms)
{
    const QDeadlineTimer deadline(qMax(ms, 0));
    while (!m_keysOnLine.hasSounded(send) && !m_ending && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer wake;
        wake.setSingleShot(true);
        bool woken = false;
        const auto wakeUp = [&] {
            woken = true;
            loop.quit();
        };
        // Event 28 ends the wait at once; the window's closing is looked for now and then.
        connect(&wake, &QTimer::timeout, &loop, wakeUp);
        connect(m_voiceBox, &VoiceBoxLink::dialingComplete, &loop, wakeUp);
        connect(m_voiceBox, &VoiceBoxLink::hungUp, &loop, wakeUp);
        wake.start(int(qBound(qint64(0), deadline.remainingTime(), qint64(100))));
        loop.exec();
        // Ended by something else: the program is ending and no loop would handle events any more.
        if (!woken)
            return;
    }
}

void TfrmMain::EndQuickDialRun()
{
    Playing_->setText(QStringLiteral("开始拨出"));
    SetTag(Playing_, 0);
    StopPlaying = false;
    m_lineStoppedRun = false;
}

void TfrmMain::RzToolButton1Click(QObject*)
{
    QString text = ShowDigit_->toPlainText();
    if (!AppDialogs().inputQuery(this, QStringLiteral("请输入号码串  "),
                                 QStringLiteral("请输入号码串:关键字 {s} 为等待s秒数      "), text))
        return;
    LoadDialString(QStringLiteral("手动输入号码"), text, Qt::AlignLeft, text.size() <= 7 ? 28 : 18);
}

void TfrmMain::RzToolButton3Click(QObject*)
{
    Title_->clear();
    ShowDigit_->clear();
}

void TfrmMain::Num1Click_(QObject* Sender)
{
    if (UboxOpened)
        Dial_Single(Tag(Sender));
    else
        AskToOpenVoiceBox();
}

void TfrmMain::Dial_Single(int key)
{
    const QString text = key == 10 ? QStringLiteral("*") : key == 11 ? QStringLiteral("#") : QString::number(key);
    VShowDigit_->setText(VShowDigit_->text() + text);
    VShowDigit_->end(false);
    CallNumber(text, -1);
}

void TfrmMain::RzToolButton2Click(QObject*)
{
    VShowDigit_->clear();
}

void TfrmMain::RzToolButton5Click(QObject*)
{
    Monitor_->clear();
}

QString TfrmMain::MonitorMessage(const QString& message)
{
    const QString line = MonitorLine(QTime::currentTime(), message);
    Monitor_->appendPlainText(line);
    Monitor_->verticalScrollBar()->setValue(Monitor_->verticalScrollBar()->maximum());
    return line;
}

void TfrmMain::LoadDialString(const QString& title, const QString& text, Qt::Alignment alignment, int pointSize)
{
    Title_->setText(title);
    QFont font = ShowDigit_->font();
    font.setPointSize(pointSize);
    ShowDigit_->setFont(font);
    ShowDigit_->document()->setDefaultTextOption(QTextOption(alignment));
    ShowDigit_->setPlainText(text);
    ShowDigit_->moveCursor(QTextCursor::End);
}
