/*
 * Moves temporary recordings to their final names without overwriting anything. A recording is
 * order-named at confirmation, renamed later through a ".order" mark when its booking was stored
 * but the rename never happened, or kept under a time-stamped name when found stale. Every move
 * goes through RenameRecording, which refuses an existing target. Names come from
 * FreeRecordingFile, so a failed move leaves the temporary file where it was, with a message.
 */
#include "recordings/RecordingKeep.h"

#include "recordings/RecordingPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}
}

QString RenameRecording(const QString& from, const QString& to)
{
    QString reason;
    // This is checked first so that the user reads this reason instead of the file system's own
    // text.
    if (QFile::exists(to)) {
        reason = QStringLiteral("已有同名的录音文件");
    } else {
        QFile file(from);
        if (file.rename(to))
            return {};
        reason = file.errorString();
    }
    return QStringLiteral("录音文件 ") + Native(from) + QStringLiteral(" 无法更名为 ") + Native(to) +
           QStringLiteral(":\r\n") + reason;
}

QString FreeRecordingFile(const QString& groupFolder, const QString& base)
{
    QString path = RecordingFile(groupFolder, base);
    // Numbering starts at 2: with "A1.wav" and "A1 (2).wav" present, the result is "A1 (3).wav".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = RecordingFile(groupFolder, base + QStringLiteral(" (%1)").arg(n));
    return path;
}

KeptRecording KeepConfirmedRecording(const QString& tmpFile, const QString& groupFolder, const QString& orderId)
{
    KeptRecording kept;
    if (QFileInfo::exists(tmpFile)) {
        const QString named = RecordingFile(groupFolder, orderId);
        // "taken" is tested on the plain name so the message can point to the recording already
        // there.
        const bool taken = QFileInfo::exists(named);
        const QString target = taken ? FreeRecordingFile(groupFolder, orderId) : named;
        if (const QString failure = RenameRecording(tmpFile, target); !failure.isEmpty()) {
            // Only when the mark names this same order can a later relink give it that name;
            // otherwise the next start keeps it as a stale, unnamed recording.
            const QString later =
                MarkedOrder(tmpFile) == orderId
                    ? QStringLiteral("\r\n录音暂留在原文件中,下次启动或开始录音前将按订单号更名并告知.")
                    : QStringLiteral("\r\n录音暂留在原文件中,下次开始录音前将另存并告知.");
            kept = {tmpFile, failure + later, true};
        } else {
            // The mark is removed only after a rename succeeds, so a failed rename still leaves it
            // for RelinkMarkedRecording.
            UnmarkRecording(tmpFile);
            kept.path = target;
            if (taken)
                kept.message = QStringLiteral("订单号 ") + orderId + QStringLiteral(" 已有录音文件 ") + Native(named) +
                               QStringLiteral(",\r\n本次通话的录音另存为 ") + Native(target);
        }
    }
    // The group folder is made in every case, even when there was no temporary recording.
    QDir().mkpath(groupFolder);
    return kept;
}

namespace {
QString MarkFile(const QString& tmpFile)
{
    // For example, "RecordWav.~tmp" is marked by "RecordWav.~tmp.order".
    return tmpFile + QStringLiteral(".order");
}
}

bool MarkRecordingOrder(const QString& tmpFile, const QString& orderId)
{
    QSaveFile mark(MarkFile(tmpFile));
    // QSaveFile replaces the mark only at commit, so a write that fails part-way leaves no partial
    // order number.
    return mark.open(QIODevice::WriteOnly) && mark.write(orderId.toUtf8()) >= 0 && mark.commit();
}

QString MarkedOrder(const QString& tmpFile)
{
    QFile mark(MarkFile(tmpFile));
    // A missing or unreadable mark reads as an empty order number.
    return mark.open(QIODevice::ReadOnly) ? QString::fromUtf8(mark.readAll()) : QString();
}

void UnmarkRecording(const QString& tmpFile)
{
    QFile::remove(MarkFile(tmpFile));
}

KeptRecording RelinkMarkedRecording(const QString& tmpFile, const std::function<bool(const QString&)>& isStored)
{
    const QString orderId = MarkedOrder(tmpFile);
    // The mark is dropped here, but the recording itself is left for KeepStaleRecording.
    if (orderId.isEmpty() || !QFileInfo::exists(tmpFile) || !isStored(orderId)) {
        UnmarkRecording(tmpFile);
        return {};
    }
    // The target lies in the temporary file's own folder, which is its group folder.
    const QString target = FreeRecordingFile(QFileInfo(tmpFile).absolutePath() + QLatin1Char('/'), orderId);
    if (const QString failure = RenameRecording(tmpFile, target); !failure.isEmpty())
        return {tmpFile, failure, true};
    UnmarkRecording(tmpFile);
    return {target, QStringLiteral("订单号 ") + orderId + QStringLiteral(" 的录音已更名为: ") + Native(target), false};
}

QList<KeptRecording> RelinkMarkedRecordings(const QString& recordingFolder,
                                            const std::function<bool(const QString&)>& isStored)
{
    QList<KeptRecording> relinked;
    // Only the direct subfolders are scanned, and hidden ones are included.
    const QStringList groups = QDir(recordingFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& group : groups) {
        const QString tmpFile = TemporaryRecording(recordingFolder + group + QLatin1Char('/'));
        // The result keeps both renamed recordings and failures: a failure still has its temporary
        // path.
        if (QFileInfo::exists(MarkFile(tmpFile)))
            if (KeptRecording kept = RelinkMarkedRecording(tmpFile, isStored); !kept.path.isEmpty())
                relinked << kept;
    }
    return relinked;
}

KeptRecording KeepStaleRecording(const QString& tmpFile, const QDateTime& madeAt)
{
    const QFileInfo tmp(tmpFile);
    if (!tmp.exists())
        return {};
    // The time format uses dots, since a ":" would be escaped by SafePathName.
    const QDateTime when = madeAt.isValid() ? madeAt : tmp.lastModified();
    const QString target =
        FreeRecordingFile(tmp.absolutePath() + QLatin1Char('/'),
                          QStringLiteral("未命名录音 ") + when.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")));
    if (const QString failure = RenameRecording(tmpFile, target); !failure.isEmpty())
        return {tmpFile, failure, true};
    return {target, QStringLiteral("上次未命名的录音已另存为: ") + Native(target), false};
}

QString IncompleteRecordingText(const QString& reason)
{
    // The system's reason goes inside the parentheses.
    return QStringLiteral("录音不完整: 写入录音文件失败(") + reason + QStringLiteral("),文件中只有出错之前的部分.");
}
