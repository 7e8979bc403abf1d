// Saving an export over an existing file, without a window: the old file survives every failure.
#include "common/FileSizeLimit.h"
#include "passengers/PassengerExport.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class TestExportFileLogic : public QObject
{
    Q_OBJECT
private slots:
    void replacesOnlyWhenComplete_data();
    void replacesOnlyWhenComplete();
};

void TestExportFileLogic::replacesOnlyWhenComplete_data()
{
    QTest::addColumn<QString>("name");      // the export's path inside a fresh folder
    QTest::addColumn<int>("lines");         // how many lines of 100 characters the export writes
    QTest::addColumn<qint64>("sizeLimit");  // the largest file the process may write, 0 for none
    QTest::addColumn<QString>("cause");     // the cause the error names; empty when the export succeeds
    QTest::newRow("replaces the old file") << "out.csv" << 3 << qint64(0) << QString();
    QTest::newRow("disk fills while writing") << "out.csv" << 2000 << qint64(64 * 1024) << "File too large";
    QTest::newRow("folder missing") << "gone/out.csv" << 3 << qint64(0) << "No such file or directory";
}

void TestExportFileLogic::replacesOnlyWhenComplete()
{
    QFETCH(QString, name);
    QFETCH(int, lines);
    QFETCH(qint64, sizeLimit);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    const QByteArray old("old export\r\n");
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            QCOMPARE(file.write(old), old.size());
    }
    const bool oldThere = QFile::exists(path);
    const QStringList text(lines, QString(100, QLatin1Char('x')));

    QString error;
    try {
        std::unique_ptr<FileSizeLimit> limit;
        if (sizeLimit > 0)
            limit = std::make_unique<FileSizeLimit>(rlim_t(sizeLimit));
        SaveExportFile(path, text);
    } catch (const FileError& e) {
        error = e.text();
    }

    if (cause.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(contents(path).size(), qsizetype(lines) * 102);
    } else {
        QVERIFY2(error.contains(path) && error.contains(cause), qPrintable(error));
        QCOMPARE(QFile::exists(path), oldThere);
        if (oldThere)
            QCOMPARE(contents(path), old);
    }
    // No temporary file is left beside it.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), oldThere ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestExportFileLogic)
#include "tst_exportfilelogic.moc"
