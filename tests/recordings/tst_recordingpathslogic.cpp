// Recording folders and files from group names and order numbers, without a window.
#include "platform/pPublic.h"
#include "recordings/RecordingPaths.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestRecordingPathsLogic : public QObject
{
    Q_OBJECT
private slots:
    // Qt runs this before any test, so every path that the recording functions build from AppPath
    // lands inside the temporary directory.
    void initTestCase();

    void pathNames_data();
    void pathNames();
    void differentNamesDifferentFiles();
    void longNames_data();
    void longNames();

private:
    // Lives as long as the test object, so folders made by one test remain while later tests run.
    QTemporaryDir m_dir;
};

void TestRecordingPathsLogic::initTestCase()
{
    QVERIFY(m_dir.isValid());
    AppPath = m_dir.path() + QLatin1Char('/');
}

// Letters, including Chinese, digits, blanks, underscores, dashes and inner dots are kept; any
// other character becomes "%" and two upper-case hex digits, and "%" itself is escaped so that
// "%2F" becomes "%252F" and cannot collide with an escaped slash.
void TestRecordingPathsLogic::pathNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("component");
    // Ordinary names are their own folder and file.
    QTest::newRow("Chinese and blanks") << "北京 G101"
                                        << "北京 G101";
    QTest::newRow("order number") << "E123456789"
                                  << "E123456789";
    QTest::newRow("underscore, dash, dots inside") << "a_b-c.d"
                                                   << "a_b-c.d";
    // Everything else is escaped, each its own way.
    QTest::newRow("slash") << "a/b"
                           << "a%2Fb";
    QTest::newRow("backslash") << "a\\b"
                               << "a%5Cb";
    QTest::newRow("colon") << "a:b"
                           << "a%3Ab";
    QTest::newRow("star") << "*"
                          << "%2A";
    QTest::newRow("question mark") << "?"
                                   << "%3F";
    QTest::newRow("bar") << "|"
                         << "%7C";
    QTest::newRow("quote and angles") << "\"<>"
                                      << "%22%3C%3E";
    // A name made only of dots is escaped whole, while dots inside a longer name stay, as
    // "../../etc" shows with "..%2F..%2Fetc".
    QTest::newRow("dot") << "."
                         << "%2E";
    QTest::newRow("dot dot") << ".."
                             << "%2E%2E";
    QTest::newRow("percent") << "%2F"
                             << "%252F";
    QTest::newRow("control") << "a\tb"
                             << "a%09b";
    QTest::newRow("climbing out") << "../../etc"
                                  << "..%2F..%2Fetc";
}

void TestRecordingPathsLogic::pathNames()
{
    QFETCH(QString, name);
    QFETCH(QString, component);
    QCOMPARE(SafePathName(name), component);
    // The group folder is AppPath + "RecordSave/" + the escaped name + "/", and the recording file
    // is that folder + the escaped name + ".wav".
    QCOMPARE(GroupRecordFolder(name), AppPath + QStringLiteral("RecordSave/") + component + QLatin1Char('/'));
    QCOMPARE(RecordingFile(GroupRecordFolder(QStringLiteral("A")), name),
             AppPath + QStringLiteral("RecordSave/A/") + component + QStringLiteral(".wav"));
}

void TestRecordingPathsLogic::differentNamesDifferentFiles()
{
    // Names that shared a folder or a file before they were escaped one by one.
    const QStringList names{"a/b", "a_b", "a:b", "a\\b", "a%2Fb", "*", "?", "|", ".", "_", "..", "__", "%2E", ""};
    QSet<QString> components;
    for (const QString& name : names) {
        const QString component = SafePathName(name);
        QVERIFY2(!components.contains(component), qPrintable(name));
        components.insert(component);
        QVERIFY(!component.contains(QLatin1Char('/')));
    }
    // And each is a folder of its own inside the recording folder, with the recording marked in it.
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        const QString folder = GroupRecordFolder(name);
        QVERIFY2(QDir().mkpath(folder), qPrintable(folder));
        // The parent of each group folder is the recording folder itself, so no name makes a
        // nested folder or a folder outside it.
        QCOMPARE(QFileInfo(QDir(folder).absolutePath()).absolutePath(), QDir(RecordingFolder()).absolutePath());
        QFile file(RecordingFile(folder, name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
    }
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        const RecordingMarks marks(GroupRecordFolder(name));
        // Each folder holds exactly one file, hidden ones included, and RecordingMarks reports it
        // as present under the name it was made for.
        QCOMPARE(QDir(GroupRecordFolder(name)).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QCOMPARE(marks.mark(name), QStringLiteral("有"));
        QVERIFY(HasRecording(GroupRecordFolder(name), name));
    }
}

void TestRecordingPathsLogic::longNames_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // 255 bytes is the most a name may have; a Chinese character takes 3 of them, "%" escapes 3 too.
    QTest::newRow("Chinese, 100 characters") << QString(100, QChar(0x5317)) << QString(99, QChar(0x5317)) + "x";
    QTest::newRow("ASCII, 300 characters") << QString(300, QLatin1Char('a')) << QString(299, QLatin1Char('a')) + "b";
    QTest::newRow("escapes, 100 slashes") << QString(100, QLatin1Char('/')) << QString(101, QLatin1Char('/'));
    QTest::newRow("emoji, 70") << QString::fromUtf8("😀").repeated(70) << QString::fromUtf8("😀").repeated(69) + "a";
}

void TestRecordingPathsLogic::longNames()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QSet<QString> files;
    for (const QString& name : {first, second}) {
        const QString folder = GroupRecordFolder(name);
        QVERIFY2(QDir().mkpath(folder), qPrintable(folder));
        const QString path = RecordingFile(folder, name);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        file.close();
        QVERIFY(HasRecording(folder, name));
        QCOMPARE(RecordingMarks(folder).mark(name), QStringLiteral("有"));
        // Besides the 255-byte limit, the bytes must be valid UTF-8, so a cut must never fall
        // inside a multi-byte character.
        QVERIFY(SafePathName(name).toUtf8().size() <= 255);
        QVERIFY(SafePathName(name).toUtf8().isValidUtf8());
        files.insert(path);
    }
    // The two names must give two different paths even after shortening.
    QCOMPARE(files.size(), 2);
}

QTEST_GUILESS_MAIN(TestRecordingPathsLogic)
#include "tst_recordingpathslogic.moc"
