// The practice line's voice: everything the line says is read as Mandarin by the voice the program
// uses (espeak-ng's phonemes show no switch to another language), and a voice whose program or data is
// missing or damaged is found at its start and said why, without taking the program down.
#include "common/VoiceData.h"
#include "telephony/simulated/PracticeLine.h"
#include "telephony/simulated/PracticeMenu.h"
#include "telephony/simulated/PracticeScript.h"
#include "telephony/simulated/SpeechSynth.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every prompt the menu forms on a booking of five passengers (one of them with an X in their
// number), with a wrong answer and a goodbye: the texts as the line says them, order number included.
QStringList MenuTexts()
{
    const PracticeScripts scripts = LoadPracticeScripts(QStringLiteral("default"));
    if (!scripts.script)
        return {};
    QStringList texts;
    const auto run = [&](const QStringList& keys) {
        PracticeMenu menu(
            *scripts.script, [](const QString&) { return std::int64_t(1000); }, PracticeLine::MakeOrderNumber());
        std::int64_t at = 0;
        menu.answer(at);
        for (const QString& answer : keys) {
            at += 5000;
            for (const QChar key : answer)
                menu.key(key, at += 100);
        }
        menu.advanceTo(at + 60000);
        for (const PracticeAction& action : menu.takeActions())
            if (action.kind == PracticeAction::Say && !texts.contains(action.text))
                texts << action.text;
    };
    QStringList booking{QStringLiteral("1"),    QStringLiteral("5"), QStringLiteral("1234"),
                        QStringLiteral("0215"), QStringLiteral("3"), QStringLiteral("17")};
    for (const char* card : {"110105198001010011#", "11010519800101002*#", "430102199003035678#", "430103199104046789#",
                             "110105198202024329#"})
        booking << QStringLiteral("1") << QString::fromLatin1(card) << QStringLiteral("1");
    run(booking);
    run({QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")});
    return texts;
}

}

class TestPracticeVoiceLogic : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();

    void everythingIsReadAsMandarin_data();
    void everythingIsReadAsMandarin();
    void aVoiceThatCannotSpeakSaysWhy_data();
    void aVoiceThatCannotSpeakSaysWhy();

private:
    // Started by its first text, without the check of its start, which the second test tries: each
    // text is judged on its own here.
    SpeechVoice m_voice;
};

void TestPracticeVoiceLogic::cleanupTestCase()
{
    m_voice.stop();
}

void TestPracticeVoiceLogic::everythingIsReadAsMandarin_data()
{
    QTest::addColumn<QString>("text");
    const QStringList prompts = MenuTexts();
    // The menu as a whole: a question per trip key, five passengers, the read-backs and the order.
    QVERIFY2(prompts.size() >= 20, qPrintable(prompts.join(QLatin1Char('\n'))));
    for (const QString& prompt : prompts)
        QTest::newRow(qPrintable(prompt)) << prompt;
    for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#"})
        QTest::newRow(key) << QString::fromLatin1(key);
    for (const QChar letter : PracticeLine::OrderLetters)
        QTest::newRow(qPrintable(QStringLiteral("order %1").arg(letter))) << letter + QStringLiteral("305712468");
}

void TestPracticeVoiceLogic::everythingIsReadAsMandarin()
{
    QFETCH(QString, text);
    const QString phonemes = m_voice.phonemes(SpeechSynth::SpokenForm(text));
    QVERIFY2(!phonemes.trimmed().isEmpty(), qPrintable(m_voice.failure()));
    // espeak-ng marks a word it reads in another language's voice with that language: "(en)".
    QVERIFY2(!phonemes.contains(QLatin1Char('(')), qPrintable(phonemes));
}

void TestPracticeVoiceLogic::aVoiceThatCannotSpeakSaysWhy_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("why");
    QTest::newRow("whole data") << ""
                                << "";
    QTest::newRow("phondata cut short") << "cut phondata"
                                        << "异常终止";
    QTest::newRow("no phondata") << "remove phondata"
                                 << "找不到 espeak-ng 的语音数据";
    QTest::newRow("no Mandarin dictionary") << "remove cmn_dict"
                                            << "数据不完整";
    QTest::newRow("no Mandarin voice") << "remove lang/sit/cmn-Latn-pinyin"
                                       << "没有普通话语音";
    QTest::newRow("no voice program") << "no program"
                                      << "找不到语音程序";
}

void TestPracticeVoiceLogic::aVoiceThatCannotSpeakSaysWhy()
{
    QFETCH(QString, damage);
    QFETCH(QString, why);
    // A data folder of the test's own, as espeak-ng looks for it.
    QTemporaryDir folder;
    QVERIFY(MakeVoiceData(folder.path(), damage == QStringLiteral("no program") ? QString() : damage));
    const ScopedVariable dataPath("ESPEAK_DATA_PATH", QFile::encodeName(folder.path()));
    const ScopedVariable program("VELMORA_VOICE_PROGRAM",
                                 damage == QStringLiteral("no program")
                                     ? QFile::encodeName(folder.filePath(QStringLiteral("velmora-voice")))
                                     : qgetenv("VELMORA_VOICE_PROGRAM"));
    SpeechVoice voice;
    const QString failure = voice.start();
    // Later texts are silent.
    const bool silent = voice.render(QStringLiteral("请输入乘车人数"))->empty();
    voice.stop();

    if (why.isEmpty()) {
        QCOMPARE(failure, QString());
        QVERIFY(!silent);
        return;
    }
    QVERIFY2(failure.contains(why), qPrintable(failure));
    QVERIFY(silent);
}

QTEST_GUILESS_MAIN(TestPracticeVoiceLogic)
#include "tst_practicevoicelogic.moc"
