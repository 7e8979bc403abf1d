// The size limit of the files a user imports, without a window.
#include "platform/TextFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTextFileLogic : public QObject
{
    Q_OBJECT
private slots:
    void sizeLimit_data();
    void sizeLimit();
};

void TestTextFileLogic::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("sequential");  // read from a pipe-like device whose size is not known first
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("limitText");  // how the refusal names the limit
    QTest::newRow("at the limit") << qint64(4096) << qint64(4096) << false << true << "";
    QTest::newRow("one byte over") << qint64(4097) << qint64(4096) << false << false << "一次最多导入 4 kB";
    QTest::newRow("one byte over, sequential") << qint64(4097) << qint64(4096) << true << false << "一次最多导入 4 kB";
    QTest::newRow("at the limit, sequential") << qint64(4096) << qint64(4096) << true << true << "";
    // A sparse file past the program's own limit: refused from its size, without reading its bytes.
    QTest::newRow("past the import limit")
        << UserTextLimit + 1 << UserTextLimit << false << false << "一次最多导入 32 MB";
}

void TestTextFileLogic::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(qint64, limit);
    QFETCH(bool, sequential);
    QFETCH(bool, read);
    QFETCH(QString, limitText);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    try {
        qsizetype characters = 0;
        if (sequential) {
            // A buffer that reports itself sequential, as a pipe does.
            class Pipe : public QBuffer
            {
            public:
                bool isSequential() const override { return true; }
            } pipe;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            pipe.setData(file.readAll());
            QVERIFY(pipe.open(QIODevice::ReadOnly));
            characters = ReadUserText(pipe, limit).size();
        } else {
            characters = ReadUserTextLines(path, limit).join(QString()).size();
        }
        QVERIFY(read);
        QCOMPARE(characters, size);
    } catch (const FileError& e) {
        QVERIFY2(!read, qPrintable(e.text()));
        QVERIFY2(e.text().contains(limitText), qPrintable(e.text()));
    }
}

QTEST_GUILESS_MAIN(TestTextFileLogic)
#include "tst_textfilelogic.moc"
