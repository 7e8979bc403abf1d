#include "recordings/RecordingKeep.h"

#include "recordings/RecordingPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}
}

QString RenameRecording(const QString& from, const QString& to)
{
    QString reason;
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
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = RecordingFile(groupFolder, base + QStringLiteral(" (%1)").arg(n));
    return path;
}

KeptRecording KeepConfirmedRecording(const QString& tmpFile, const QString& groupFolder, const QString& orderId)
{
    KeptRecording kept;
    if (QFileInfo::exists(tmpFile)) {
        const QString named = RecordingFile(groupFolder, orderId);
        const bool taken = QFileInfo::exists(named);
        const QString target = taken ? FreeRecordingFile(groupFolder, orderId) : named;
        if (const QString failure = RenameRecording(tmpFile, target); !failure.isEmpty()) {
            kept = {tmpFile, failure + QStringLiteral("\r\n录音暂留在原文件中,下次开始录音前将另存并告知."), true};
        } else {
            kept.path = target;
            if (taken)
                kept.message = QStringLiteral("订单号 ") + orderId + QStringLiteral(" 已有录音文件 ") + Native(named) +
                               QStringLiteral(",\r\n本次通话的录音另存为 ") + Native(target);
        }
    }
    QDir().mkpath(groupFolder);
    return kept;
}

KeptRecording KeepStaleRecording(const QString& tmpFile, const QDateTime& madeAt)
{
    const QFileInfo tmp(tmpFile);
    if (!tmp.exists())
        return {};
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
    return QStringLiteral("录音不完整: 写入录音文件失败(") + reason + QStringLiteral("),文件中只有出错之前的部分.");
}
