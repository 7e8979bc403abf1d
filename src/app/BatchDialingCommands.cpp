// Batch dialing of ID-card numbers and order confirmation: the batch timer answers the booking line
// for every checked passenger, records the call at the end, and the order number the line announces
// books the passengers and names the recording.
#include "app/pMain.h"
#include "data/SqlQuery.h"
#include "data/pADOMain.h"
#include "passengers/PassengerList.h"
#include "passengers/PassengerRow.h"
#include "platform/ControlTag.h"
#include "platform/Dialogs.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "recordings/CallRecording.h"
#include "recordings/RecordingKeep.h"
#include "telephony/BatchDialing.h"
#include "telephony/QuickDial.h"
#include "telephony/VoiceBoxLink.h"
#include "telephony/VoiceBoxTexts.h"
#include "widgets/Icons.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <vector>

namespace {
const QString Prompt = QStringLiteral("提示");
}

void TfrmMain::RzToolButton4Click(QObject*)
{
    // A new batch dials every checked passenger again.
    ListModel* rows = RzListView_->model();
    for (int row = 0; row < rows->count(); ++row)
        if (rows->isChecked(row))
            rows->setSubItem(row, PassengerRow::Monitor, QString());
    if (GetCardID().isEmpty()) {
        ShowMessage(this, Prompt, QStringLiteral("请勾选要拨号的乘客"), MsgIcon::Warning);
        return;
    }
    if (!UboxOpened) {
        AskToOpenVoiceBox();
        return;
    }
    // A batch on the practice line books nobody; one on a real line is confirmed as a booking.
    m_practiceCall = m_practiceBox;
    BatchListensFromHere();
    BatchStep = 0;
    StartBatchTimer();
}

void TfrmMain::TimerTimer_(QObject*)
{
    if (BatchRowIndex < 0 || BatchRowIndex >= RzListView_->count()) {
        EndBatch();
        return;
    }
    const int tick = Tag(Timer_) + 1;
    SetTag(Timer_, tick);
    // A listening step runs past its ticks until the line is quiet (or the ceiling).
    const BatchTick step =
        BatchTickFor(BatchStep, tick, RzListView_->model()->subItem(BatchRowIndex, PassengerRow::Card));
    if (!m_batchListens) {
        SetBatchRowText(MonitorMessage(step.text));
        if (step.due)
            SendBatchStep(step);
        return;
    }
    SetBatchRowText(MonitorMessage(ListenTickText(step.text)));
    const ListenStep listen = ListenStepFor(BatchStep, tick, LineQuietSinceKeys(), m_batchCeilingTicks);
    m_batchAwaitsQuiet = listen == ListenStep::Wait && step.due;
    if (listen == ListenStep::Wait)
        return;
    if (listen == ListenStep::SendUnheard)
        MonitorMessage(ListenUnheardLine(tick));
    SendBatchStep(step);
}

void TfrmMain::SendBatchStep(const BatchTick& step)
{
    // No tick may arrive while a key is being sent.
    m_batchAwaitsQuiet = false;
    SetTag(Timer_, 0);
    Timer_->stop();
    if (!step.rowText.isEmpty())
        SetBatchRowText(step.rowText);
    if (!step.monitorLine.isEmpty())
        MonitorMessage(step.monitorLine);
    CallNumber(step.digits, step.next);
}

void TfrmMain::PassengerFinished(std::uint64_t send, const QString& digits)
{
    Timer_->stop();
    const int finished = BatchRowIndex;
    SetBatchRowText(QStringLiteral("完成拨号"));
    MonitorMessage(QStringLiteral("完成身份证号拨号"));
    if (!GetCardID().isEmpty()) {
        BatchStep = 0;
        AwaitBatchKeys(send, digits);
        return;
    }
    EndBatch();
    if (chkRecord_->isChecked()) {
        MonitorMessage(QStringLiteral("开始录音..."));
        m_callRecordingFault.clear();
        const BatchRecordingStart start = StartBatchRecording(
            UboxHandle, RecordTmpFile, [this](const QString& orderId) { return OrderStored(orderId); });
        if (!start.note.isEmpty())
            MonitorMessage(start.note);
        if (start.failed)
            ShowMessage(this, Prompt, start.rowText, MsgIcon::Error);
        if (finished >= 0 && finished < RzListView_->count())
            RzListView_->model()->setSubItem(finished, PassengerRow::Monitor, start.rowText);
        MonitorMessage(start.rowText);
    }
    InputOrderID_->setFocus();
}

QString TfrmMain::GetCardID()
{
    BatchRowIndex = -1;
    const int row = NextPendingRow(*RzListView_->model());
    if (row < 0)
        return {};
    RzListView_->setSelected(row, true);
    BatchRowIndex = row;
    return TrimText(RzListView_->model()->subItem(row, PassengerRow::Card));
}

void TfrmMain::InputOrderIDKeyPress_(QObject*, QChar& Key)
{
    if (Key == QLatin1Char('\r'))
        ComfirmOrderIDClick_(InputOrderID_);
}

void TfrmMain::ComfirmOrderIDClick_(QObject*)
{
    const QString orderId = TrimText(SingleLineText(InputOrderID_->text()));
    if (orderId.isEmpty()) {
        ShowMessage(this, Prompt, QStringLiteral("请输入订单号."), MsgIcon::Warning);
        InputOrderID_->setFocus();
        return;
    }
    if (ConfirmPracticeOrder(orderId))
        return;
    // The rows as they were, so that a No or a failed statement puts them back: the list never shows a
    // booking the database does not hold.
    struct Before
    {
        int row;
        ListItem item;
        bool selected;
    };
    std::vector<Before> changed;
    const auto restore = [&] {
        for (const Before& before : changed) {
            RzListView_->model()->setItem(before.row, before.item);
            RzListView_->setSelected(before.row, before.selected);
        }
    };
    ListModel* rows = RzListView_->model();
    QStringList keys;
    for (int row = 0; row < rows->count(); ++row) {
        if (!rows->isChecked(row))
            continue;
        ListItem item = rows->item(row);
        keys << item.subItem(PassengerRow::Key);
        if (!item.subItem(PassengerRow::Order).isEmpty() &&
            !AskYesNo(this, Prompt,
                      QStringLiteral("乘客: ") + item.subItem(PassengerRow::Name) +
                          QStringLiteral(" 已有订单号,是否要替换?"))) {
            restore();
            return;
        }
        changed.push_back({row, item, RzListView_->selectedRows().contains(row)});
        item.caption = StatusText(2);
        item.imageIndex = Img16::Booked;
        item.subItems[PassengerRow::Order] = orderId;
        item.checked = false;
        rows->setItem(row, item);
        RzListView_->setSelected(row, false);
    }
    if (keys.isEmpty()) {
        ShowMessage(this, Prompt, QStringLiteral("请选择乘客."), MsgIcon::Warning);
        return;
    }
    // Written before the booking is stored: a call's recording whose rename does not follow (the program
    // killed, a rename refused) is still named after its order later.
    const bool marked = QFileInfo::exists(RecordTmpFile) && MarkRecordingOrder(RecordTmpFile, orderId);
    try {
        SqlQuery update(AppConnection());
        update.setLines({ConfirmOrderStatement(orderId, keys.join(QLatin1Char(',')))});
        update.execute();
    } catch (...) {
        if (marked)
            UnmarkRecording(RecordTmpFile);
        restore();
        throw;
    }
    QList<int> booked;
    for (const Before& before : changed)
        booked << before.row;
    KeepConfirmedCall(booked, orderId);
    Title_->clear();
    InputOrderID_->clear();
    ShowDigit_->clear();
}

bool TfrmMain::OrderStored(const QString& orderId)
{
    SqlQuery query(AppConnection());
    query.setLines({OrderStoredStatement(orderId)});
    query.open();
    return !query.eof() && query.field(0).asInteger() > 0;
}

void TfrmMain::SetBatchRowText(const QString& text)
{
    if (BatchRowIndex >= 0 && BatchRowIndex < RzListView_->count())
        RzListView_->model()->setSubItem(BatchRowIndex, PassengerRow::Monitor, text);
}

void TfrmMain::StartBatchTimer()
{
    m_batchAwaitedSend = 0;
    m_keysDeadline->stop();
    Timer_->start();
    SetBatchLock(true);
}

void TfrmMain::AwaitBatchKeys(std::uint64_t send, const QString& digits)
{
    // A booking line listens for the next key only once it has heard the last one: the next step's
    // ticks count from the moment the keys have sounded (event 28), not from the send's answer.
    if (m_keysOnLine.hasSounded(send)) {
        Timer_->start();
        return;
    }
    m_batchAwaitedSend = send;
    m_keysDeadline->start(KeysSoundDeadlineMs(digits, ubox_get_key_period()));
}

void TfrmMain::KeysSounded()
{
    m_keysOnLine.sounded();
    KeysEndedOnLine();
    if (m_ending || m_batchAwaitedSend == 0 || !m_keysOnLine.hasSounded(m_batchAwaitedSend))
        return;
    m_batchAwaitedSend = 0;
    m_keysDeadline->stop();
    Timer_->start();
}

void TfrmMain::EndBatch()
{
    Timer_->stop();
    m_batchAwaitsQuiet = false;
    m_keysDeadline->stop();
    m_batchAwaitedSend = 0;
    SetBatchLock(false);
}

void TfrmMain::StopBatch(const QString& reason)
{
    EndBatch();
    SetBatchRowText(reason);
    MonitorMessage(reason);
}

void TfrmMain::BatchSendFailed(int result)
{
    // Whatever the code, the user learns that the batch stopped and why: in the line's own words for the
    // codes it words, else in the code's.
    const DialFailure failure = BatchDialFailure(result);
    StopBatch(failure.rowText);
    ShowMessage(this, Prompt, WithReason(failure.message, m_voiceBox->lastReason()), MsgIcon::Error);
}

void TfrmMain::LineWentAway(const QString& batchText)
{
    // Nothing sent will sound any more, so no wait for it may hold a batch or a run.
    m_keysOnLine.dropAll();
    LineEndedQuickDial();
    if (m_batchRunning && !m_ending)
        StopBatch(batchText);
}

void TfrmMain::BatchLineEvent(int eventCode)
{
    // Keys sent into a line that is gone will never sound.
    if (eventCode == UBOX_EVENT_ON_HOOK)
        m_keysOnLine.dropAll();
    if (!m_batchRunning || m_ending)
        return;
    if (const auto reason = BatchStopText(eventCode))
        StopBatch(*reason);
}

void TfrmMain::SetBatchLock(bool running)
{
    // The batch finds its passengers by their place in the list: nothing may reload, re-sort or remove
    // rows while it runs. Check marks stay free.
    m_batchRunning = running;
    for (QWidget* control :
         std::initializer_list<QWidget*>{Grouplist_, Status_, Keyword_, SourceSearch_, ImportDetail_, AccountAdmin_})
        control->setEnabled(!running);
    for (const char* name : {"N11", "N12", "N2", "R2", "NSetStatus0", "NSetStatus1", "NSetStatus2", "NSetStatus3"})
        if (QAction* action = MenuItem(QLatin1String(name)))
            action->setEnabled(!running);
}
