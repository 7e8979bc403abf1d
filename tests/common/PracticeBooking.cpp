/*
 * Drives the main window through a call to the practice line as a user would, then reads back what
 * the line made of it. Each step waits through HearOut for the line's prompt on the monitor before
 * pressing the next key. Every wait shrinks by pace, the same factor OpenPracticeBox gives the
 * simulated box's clock and the batch timer.
 */
#include "common/PracticeBooking.h"
#include "common/Controls.h"

#include "app/pMain.h"
#include "common/PracticeTranscript.h"
#include "common/TestFolder.h"
#include "platform/pPublic.h"
#include "telephony/BatchDialing.h"
#include "telephony/simulated/PracticeLine.h"
#include "telephony/simulated/SimulatedUbox.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <utility>

bool HearOut(const TfrmMain* main, const QString& prompt, int pace)
{
    const QString said = QStringLiteral("线路: ") + prompt;
    const bool heard = QTest::qWaitFor(
        [&] {
            const QStringList lines = MonitorMessages(main);
            // The last saying of the prompt counts, and the waiting-for-keys message must come
            // after it, so an earlier round of the same prompt is not taken as the current one.
            const qsizetype at = lines.lastIndexOf(said);
            return at >= 0 && lines.indexOf(QStringLiteral("线路: 等待按键"), at) > at;
        },
        30000 / pace);
    // The reaction time passes even when the prompt never came: at pace 10 the wait is at most 3 s
    // and the pause 60 ms.
    Delay(600 / pace);
    return heard;
}

bool OpenPracticeBox(TfrmMain* main, int pace)
{
    SimulatedUbox& box = SimulatedUbox::instance();
    // The box is set up before _Connect is clicked, so it opens already answering on the practice
    // line.
    box.setPracticeLine(true);
    box.setManualClock(false);
    box.setClockRate(pace);
    Control<QTimer>(main, "_Timer")->setInterval(1000 / pace);
    Control<QToolButton>(main, "_Connect")->click();
    return QTest::qWaitFor([] { return UboxHandle == SimulatedUbox::DeviceHandle; }, 5000);
}

bool KeyInTripAndStartBatch(TfrmMain* main, int passengers, int pace)
{
    Control<QToolButton>(main, "_CALLNUMBER")->click();
    Control<QCheckBox>(main, "chkKeyPlaying")->setChecked(true);
    Control<QSpinBox>(main, "_CustomerCountTxt")->setValue(passengers);
    if (!HearOut(main, QStringLiteral("您好,欢迎致电铁路客户服务中心,订票请按1"), pace))
        return false;
    main->DialKeys.at(0)->click();
    const std::pair<QString, QToolButton*> trip[] = {
        {QStringLiteral("请输入乘车人数"), Control<QToolButton>(main, "_TB0")},
        {QStringLiteral("请输入车次中的数字"), Control<QToolButton>(main, "_TB1")},
        {QStringLiteral("请输入乘车日期,月和日共四位"), Control<QToolButton>(main, "_TB2")},
        {QStringLiteral("请输入乘车站编号"), Control<QToolButton>(main, "RzToolButton29")},
        {QStringLiteral("请输入到达站编号"), Control<QToolButton>(main, "RzToolButton30")},
    };
    for (const auto& [prompt, key] : trip) {
        if (!HearOut(main, prompt, pace))
            return false;
        key->click();
    }
    if (!HearOut(main, QStringLiteral("添加第1位乘客请按1"), pace))
        return false;
    Control<QToolButton>(main, "RzToolButton4")->click();
    // The batch timer running is taken as the sign that the batch started.
    return Control<QTimer>(main, "_Timer")->isActive();
}

int PracticeOutcome::bookedAsMeant(const QStringList& meant) const
{
    // More cards taken than meant means the line took one it should not have, so nothing counts as
    // booked.
    if (orderNumber.isEmpty() || cards.size() > meant.size())
        return 0;
    int booked = 0;
    for (qsizetype i = 0; i < cards.size(); ++i)
        booked += cards.at(i) == PracticeLine::MaskCardNumbers(CardKeys(meant.at(i))) ? 1 : 0;
    return booked;
}

PracticeOutcome ReadPracticeOutcome()
{
    PracticeOutcome outcome;
    const QString took = QStringLiteral("线路: 收到 ");
    for (const TranscriptLine& line : PracticeTranscript()) {
        // Later lines overwrite earlier ones, so the order number and both times are the last ones
        // in the transcript; a card line must end in '#', which is chopped off.
        if (line.text.startsWith(took) && line.text.endsWith(QLatin1Char('#')))
            outcome.cards << line.text.mid(took.size()).chopped(1);
        else if (line.text.startsWith(QStringLiteral("订单号 ")))
            outcome.orderNumber = line.text.section(QLatin1Char(' '), 1);
        else if (line.text == QStringLiteral("线路: 对方接听"))
            outcome.answeredMs = line.ms;
        else if (line.text == QStringLiteral("挂机"))
            outcome.hungUpMs = line.ms;
    }
    return outcome;
}
