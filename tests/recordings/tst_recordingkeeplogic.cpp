// Naming a call's recording after its order number, and keeping a recording that was never named,
// without a window: no recording is replaced or deleted without the user being told where it went.
#include "common/Immutable.h"
#include "recordings/RecordingKeep.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Succeeds only when the file opened for writing and every byte went out, so a short write counts
// as a failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as "(missing)" rather than as empty bytes, so a comparison
// with the expected recording fails visibly instead of matching an empty file.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Lists plain files only, hidden ones included and sorted by name, so a hidden file left beside a
// recording changes the counts and lists the tests compare.
QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A group's recording folder holding a temporary recording.
struct GroupFolder
{
    // Declared before folder and tmp because members are initialised in declaration order and both
    // paths are built from this directory; it is removed with its contents when the struct goes.
    QTemporaryDir dir;
    // Ends in a slash so file names can be appended directly, as folder + name.
    QString folder = dir.filePath(QStringLiteral("RecordSave/G1/"));
    QString tmp = folder + QStringLiteral("RecordWav.~tmp");
    // The folder with the temporary recording and earlier files, each holding its own name.
    bool made(const QByteArray& call, const QStringList& earlier = {})
    {
        // mkpath makes RecordSave and G1 in one step; earlier files are written only after the
        // temporary recording exists.
        if (!QDir().mkpath(folder) || !WriteFile(tmp, call))
            return false;
        // Each earlier file holds its own name as bytes, so a later Contents(folder + name) ==
        // name.toUtf8() shows it was neither replaced nor overwritten.
        for (const QString& name : earlier)
            if (!WriteFile(folder + name, name.toUtf8()))
                return false;
        return true;
    }
};
}

class TestRecordingKeepLogic : public QObject
{
    Q_OBJECT
private slots:
    void confirmed_data();
    void confirmed();
    void confirmedIntoAReadOnlyFolder_data();
    void confirmedIntoAReadOnlyFolder();
    void folderIsMade();
    void stale_data();
    void stale();
    void staleInAReadOnlyFolder();
    void relinked_data();
    void relinked();
    void relinkedAtStart();
};

// Each row gives the order, the files already there, and the expected outcome; for example, with
// E1.wav present the call becomes "E1 (2).wav", and with both E1.wav and "E1 (2).wav" present it
// becomes "E1 (3).wav", with the user told in both cases.
void TestRecordingKeepLogic::confirmed_data()
{
    QTest::addColumn<QString>("orderId");
    QTest::addColumn<QStringList>("earlier");  // recordings in the folder before
    QTest::addColumn<bool>("tmpExists");
    QTest::addColumn<QString>("keptAs");  // file name of this call's recording afterwards; empty: none
    QTest::addColumn<bool>("told");       // the user is told where it went
    QTest::newRow("new order") << "E123456" << QStringList() << true << "E123456.wav" << false;
    QTest::newRow("order has a recording") << "E1" << QStringList{"E1.wav"} << true << "E1 (2).wav" << true;
    QTest::newRow("and a second one") << "E1" << QStringList{"E1.wav", "E1 (2).wav"} << true << "E1 (3).wav" << true;
    // The slash in "../x" is escaped, so the recording stays in the group's folder as "..%2Fx.wav"
    // instead of landing one folder up.
    QTest::newRow("order that reads as a path") << "../x" << QStringList() << true << "..%2Fx.wav" << false;
    QTest::newRow("no temporary recording") << "E1" << QStringList() << false << "" << false;
}

void TestRecordingKeepLogic::confirmed()
{
    QFETCH(QString, orderId);
    QFETCH(QStringList, earlier);
    QFETCH(bool, tmpExists);
    QFETCH(QString, keptAs);
    QFETCH(bool, told);
    GroupFolder group;
    const QString& folder = group.folder;
    const QString& tmp = group.tmp;
    QVERIFY(group.made("this call", earlier));
    // Removing the temporary file tests a call with nothing recorded: KeepConfirmedRecording must
    // still report no failure, give an empty path and leave the folder unchanged.
    if (!tmpExists)
        QVERIFY(QFile::remove(tmp));

    const KeptRecording kept = KeepConfirmedRecording(tmp, folder, orderId);
    QVERIFY(!kept.failed);
    QCOMPARE(kept.path, keptAs.isEmpty() ? QString() : folder + keptAs);
    QVERIFY(!QFile::exists(tmp));
    if (!keptAs.isEmpty())
        QCOMPARE(Contents(folder + keptAs), QByteArray("this call"));
    // The earlier recordings are untouched, and everything stays in the group's folder.
    for (const QString& name : earlier)
        QCOMPARE(Contents(folder + name), name.toUtf8());
    // Exactly one file is added when something was kept, and none otherwise, so no stray copy or
    // side file remains in the folder.
    QCOMPARE(Files(folder).size(), earlier.size() + (keptAs.isEmpty() ? 0 : 1));
    // RecordSave itself holds no files, which shows the "../x" row did not climb out of G1.
    QCOMPARE(Files(group.dir.filePath(QStringLiteral("RecordSave"))), QStringList());
    // A message is given exactly in the rows where the user must be told, and in no others.
    QCOMPARE(kept.message.isEmpty(), !told);
    if (told) {
        // Only rows with order E1 set told, so the text names the existing E1.wav, then a CRLF,
        // then the new file's full path.
        QCOMPARE(kept.message, QStringLiteral("订单号 E1 已有录音文件 ") + folder + QStringLiteral("E1.wav,\r\n") +
                                   QStringLiteral("本次通话的录音另存为 ") + folder + keptAs);
    }
}

void TestRecordingKeepLogic::confirmedIntoAReadOnlyFolder_data()
{
    // With the mark, a later start can still name the recording after its order; without it the
    // recording can only be kept under another name, and the expected last line of the message
    // differs to match.
    QTest::addColumn<bool>("marked");  // with its order, before the booking was stored
    QTest::addColumn<QString>("later");
    QTest::newRow("marked") << true << "录音暂留在原文件中,下次启动或开始录音前将按订单号更名并告知.";
    QTest::newRow("without a mark") << false << "录音暂留在原文件中,下次开始录音前将另存并告知.";
}

void TestRecordingKeepLogic::confirmedIntoAReadOnlyFolder()
{
    QFETCH(bool, marked);
    GroupFolder group;
    const QString& folder = group.folder;
    const QString& tmp = group.tmp;
    QVERIFY(group.made("this call"));
    // Short-circuits so only the marked row writes the mark, and that write must succeed.
    QVERIFY(!marked || MarkRecordingOrder(tmp, QStringLiteral("E1")));
    Immutable readOnly(folder);
    // Where the folder cannot be made immutable, the test is skipped rather than failed, because
    // the rename it needs to refuse would then succeed.
    if (!readOnly.set)
        QSKIP("this file system or process cannot make files immutable");
    const KeptRecording kept = KeepConfirmedRecording(tmp, folder, QStringLiteral("E1"));
    QVERIFY(kept.failed);
    // On failure, the path is where the call's audio still is: the temporary file, not the
    // intended name.
    QCOMPARE(kept.path, tmp);
    // Both names and the system's reason, and where the call is now.
    QVERIFY2(kept.message.startsWith(QStringLiteral("录音文件 ") + tmp + QStringLiteral(" 无法更名为 ") + folder +
                                     QStringLiteral("E1.wav:\r\n")),
             qPrintable(kept.message));
    // The system's error text for the refused rename has to appear in the message alongside both
    // names.
    QVERIFY2(kept.message.contains(QStringLiteral("Operation not permitted")), qPrintable(kept.message));
    // section(-1) takes the text after the last CRLF, which is compared with the row's "later"
    // column through QTEST.
    QTEST(kept.message.section(QStringLiteral("\r\n"), -1), "later");
    QCOMPARE(Contents(tmp), QByteArray("this call"));
    // The mark stays for the recording to be named after its order later.
    QCOMPARE(MarkedOrder(tmp), marked ? QStringLiteral("E1") : QString());
}

// The group folder does not exist yet and holds no temporary recording; keeping must still create
// the folder and report nothing kept, no message and no failure.
void TestRecordingKeepLogic::folderIsMade()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("RecordSave/新组/"));
    const KeptRecording kept = KeepConfirmedRecording(folder + QStringLiteral("RecordWav.~tmp"), folder, "1");
    QVERIFY(kept.path.isEmpty() && kept.message.isEmpty() && !kept.failed);
    QVERIFY(QDir(folder).exists());
}

// Names are the fixed prefix followed by the recording's time, with dots between hours, minutes
// and seconds; a name already taken at the same second gets " (2)" before ".wav".
void TestRecordingKeepLogic::stale_data()
{
    QTest::addColumn<QStringList>("earlier");
    QTest::addColumn<QString>("keptAs");
    QTest::newRow("first") << QStringList() << "未命名录音 2026-03-04 08.05.09.wav";
    QTest::newRow("same second as another")
        << QStringList{"未命名录音 2026-03-04 08.05.09.wav"} << "未命名录音 2026-03-04 08.05.09 (2).wav";
}

void TestRecordingKeepLogic::stale()
{
    QFETCH(QStringList, earlier);
    QFETCH(QString, keptAs);
    GroupFolder group;
    const QString& folder = group.folder;
    const QString& tmp = group.tmp;
    QVERIFY(group.made("a call never named", earlier));
    // A fixed time is passed so that the name does not depend on the clock or on the file's own
    // time.
    const QDateTime madeAt(QDate(2026, 3, 4), QTime(8, 5, 9));
    const KeptRecording kept = KeepStaleRecording(tmp, madeAt);
    QVERIFY(!kept.failed);
    QCOMPARE(kept.path, folder + keptAs);
    QCOMPARE(kept.message, QStringLiteral("上次未命名的录音已另存为: ") + folder + keptAs);
    QVERIFY(!QFile::exists(tmp));
    QCOMPARE(Contents(folder + keptAs), QByteArray("a call never named"));
    QCOMPARE(Files(folder).size(), earlier.size() + 1);

    // Without a time of its own the name tells when the file was last written; nothing to keep then.
    QVERIFY(WriteFile(tmp, "another"));
    // The file is opened because setFileTime works only on an open file; its modification time
    // then decides the name in the call without a time.
    QFile file(tmp);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(KeepStaleRecording(tmp).path, folder + QStringLiteral("未命名录音 2025-12-31 23.59.58.wav"));
    // The first call moved the temporary file away, so a second call finds nothing to keep and
    // returns an empty path.
    QCOMPARE(KeepStaleRecording(tmp).path, QString());
}

void TestRecordingKeepLogic::staleInAReadOnlyFolder()
{
    GroupFolder group;
    const QString& tmp = group.tmp;
    QVERIFY(group.made("a call never named"));
    Immutable readOnly(group.folder);
    if (!readOnly.set)
        QSKIP("this file system or process cannot make files immutable");
    // The rename is refused, so the recording must stay in the temporary file with its bytes
    // intact and the failure reported.
    const KeptRecording kept = KeepStaleRecording(tmp, QDateTime(QDate(2026, 3, 4), QTime(8, 5, 9)));
    QVERIFY(kept.failed);
    QCOMPARE(kept.path, tmp);
    QVERIFY2(kept.message.startsWith(QStringLiteral("录音文件 ") + tmp + QStringLiteral(" 无法更名为 ")),
             qPrintable(kept.message));
    QCOMPARE(Contents(tmp), QByteArray("a call never named"));
}

void TestRecordingKeepLogic::relinked_data()
{
    // A keptAs of "RecordWav.~tmp" means the recording must stay under its temporary name.
    QTest::addColumn<QString>("mark");         // the order written beside the recording; empty: none
    QTest::addColumn<bool>("stored");          // its booking was stored
    QTest::addColumn<QStringList>("earlier");  // recordings in the folder before
    QTest::addColumn<QString>("keptAs");       // the call's file name afterwards
    QTest::newRow("booking stored, rename never done") << "E1" << true << QStringList() << "E1.wav";
    QTest::newRow("the order has a recording already") << "E1" << true << QStringList{"E1.wav"} << "E1 (2).wav";
    QTest::newRow("booking never stored") << "E1" << false << QStringList() << "RecordWav.~tmp";
    QTest::newRow("no mark") << "" << true << QStringList() << "RecordWav.~tmp";
}

void TestRecordingKeepLogic::relinked()
{
    QFETCH(QString, mark);
    QFETCH(bool, stored);
    QFETCH(QStringList, earlier);
    QFETCH(QString, keptAs);
    GroupFolder group;
    QVERIFY(group.made("this call", earlier));
    if (!mark.isEmpty())
        QVERIFY(MarkRecordingOrder(group.tmp, mark));
    // The callback notes each order it is asked about and answers with the row's "stored"; the
    // check below requires exactly one question when there is a mark, and none when there is not.
    QStringList asked;
    const KeptRecording kept = RelinkMarkedRecording(group.tmp, [&](const QString& orderId) {
        asked << orderId;
        return stored;
    });
    QVERIFY(!kept.failed);
    QCOMPARE(asked, mark.isEmpty() ? QStringList() : QStringList{mark});
    QCOMPARE(Contents(group.folder + keptAs), QByteArray("this call"));
    // The call counts as renamed whenever it no longer sits under the temporary name.
    const bool renamed = keptAs != QLatin1String("RecordWav.~tmp");
    // A recording left in place yields an empty path, so callers report nothing.
    QCOMPARE(kept.path, renamed ? group.folder + keptAs : QString());
    if (renamed)
        QCOMPARE(kept.message, QStringLiteral("订单号 E1 的录音已更名为: ") + group.folder + keptAs);
    // The mark goes either way: a recording whose booking was never stored is a call never named.
    QCOMPARE(MarkedOrder(group.tmp), QString());
    // The folder's complete sorted file list must equal the earlier files plus the call's file, so
    // no mark file or copy is left behind.
    QStringList files = earlier + QStringList{keptAs};
    files.sort();
    QCOMPARE(Files(group.folder), files);
}

void TestRecordingKeepLogic::relinkedAtStart()
{
    // Three group folders sit under one RecordSave: G1 is marked E1, G2 is marked E2, and G3 is
    // unmarked.
    GroupFolder first;
    const QString second = first.dir.filePath(QStringLiteral("RecordSave/G2/"));
    const QString third = first.dir.filePath(QStringLiteral("RecordSave/G3/"));
    QVERIFY(first.made("first call"));
    QVERIFY(QDir().mkpath(second) && WriteFile(second + QStringLiteral("RecordWav.~tmp"), "second call"));
    QVERIFY(QDir().mkpath(third) && WriteFile(third + QStringLiteral("RecordWav.~tmp"), "third call"));
    QVERIFY(MarkRecordingOrder(first.tmp, QStringLiteral("E1")));
    QVERIFY(MarkRecordingOrder(second + QStringLiteral("RecordWav.~tmp"), QStringLiteral("E2")));
    // Scans every group folder under RecordSave; the callback treats only E1 as stored.
    const QList<KeptRecording> kept = RelinkMarkedRecordings(first.dir.filePath(QStringLiteral("RecordSave/")),
                                                             [](const QString& orderId) { return orderId == "E1"; });
    // Only the renamed recording yields an entry; folders left alone add nothing to the list.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().path, first.folder + QStringLiteral("E1.wav"));
    QCOMPARE(Contents(first.folder + QStringLiteral("E1.wav")), QByteArray("first call"));
    // E2 was never stored, and G3 held no mark: both stay for the next batch to keep.
    QCOMPARE(Files(second), QStringList{QStringLiteral("RecordWav.~tmp")});
    QCOMPARE(Files(third), QStringList{QStringLiteral("RecordWav.~tmp")});
}

// Builds main around a QCoreApplication, so the tests run with no window.
QTEST_GUILESS_MAIN(TestRecordingKeepLogic)
#include "tst_recordingkeeplogic.moc"
