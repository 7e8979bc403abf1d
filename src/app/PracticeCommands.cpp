// The practice line in the main window: while the simulated box is open the window says it is a
// practice, and an order number confirmed after a practice call books nobody: the passengers stay as
// they were and the call's recording goes to the practice folder.
#include "app/pMain.h"
#include "passengers/PassengerRow.h"
#include "platform/Dialogs.h"
#include "platform/ListView.h"
#include "platform/pPublic.h"
#include "recordings/CallRecording.h"
#include "recordings/RecordingKeep.h"
#include "telephony/VoiceBoxLink.h"
#include "telephony/VoiceBoxTexts.h"
#include "telephony/simulated/PracticeLine.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

void TfrmMain::ShowPracticeBox(bool open, const QString& silentBecause)
{
    m_practiceBox = open;
    // Where a user looks while the window is in use: the status bar keeps saying it.
    StatusTips_->setText(open ? PracticeBoxName() : QString());
    QPalette palette = StatusTips_->palette();
    palette.setColor(QPalette::WindowText, open ? QColor(192, 0, 0) : palette.color(QPalette::Text));
    StatusTips_->setPalette(palette);
    if (open)
        MonitorMessage(PracticeMonitorLine(silentBecause));
}

void TfrmMain::FollowPracticeCalls()
{
    connect(m_voiceBox, &VoiceBoxLink::farEndLine, this, [this](const QString& line) { MonitorMessage(line); });
    connect(m_voiceBox, &VoiceBoxLink::farEndAnswered, this, [this] {
        if (m_practiceBox)
            m_practiceCall = true;
    });
}

bool TfrmMain::ConfirmPracticeOrder(const QString& orderId)
{
    if (!m_practiceCall)
        return false;
    ListModel* rows = RzListView_->model();
    QList<int> checked;
    for (int row = 0; row < rows->count(); ++row)
        if (rows->isChecked(row))
            checked << row;
    if (checked.isEmpty()) {
        ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请选择乘客."), MsgIcon::Warning);
        return true;
    }
    // Nothing of the user's groups changes: no statement runs, the rows keep their status and order
    // number and say that they were practised.
    for (const int row : std::as_const(checked))
        rows->setSubItem(row, PassengerRow::Monitor, QStringLiteral("练习订单 ") + orderId + QStringLiteral(",未订票"));
    m_practiceCall = false;

    QString incomplete = StopRecording(UboxHandle);
    if (incomplete.isEmpty())
        incomplete = std::exchange(m_callRecordingFault, {});
    SetRecordVoiceLook(false);
    const KeptRecording kept = KeepConfirmedRecording(RecordTmpFile, PracticeLine::TranscriptFolder(), orderId);
    QStringList report{QStringLiteral("这是练习线路报出的订单号 ") + orderId +
                       QStringLiteral(": 没有订票,乘客的状态和订单号都没有改变.")};
    if (kept.failed)
        report << kept.message;
    else if (!kept.path.isEmpty())
        report << QStringLiteral("本次练习的通话录音保存为 ") + QDir::toNativeSeparators(kept.path);
    if (!incomplete.isEmpty())
        report << incomplete;
    ShowMessage(this, QStringLiteral("提示"), report.join(QStringLiteral("\r\n")),
                kept.failed || !incomplete.isEmpty() ? MsgIcon::Warning : MsgIcon::Information);
    Title_->clear();
    InputOrderID_->clear();
    ShowDigit_->clear();
    return true;
}
