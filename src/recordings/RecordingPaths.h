#pragma once

#include <QSet>
#include <QString>

// A group name or an order number as one path component that stays inside its folder on every system,
// and different names give different components: "/", "\", the characters Windows refuses
// (: * ? " < > |), control characters and "%" itself become "%" and two hexadecimal digits ("a/b" is
// "a%2Fb"), and the names "." and ".." become "%2E" and "%2E%2E". Any other name is kept as it is. A
// form longer than maxBytes of UTF-8 (what the file system takes) is cut and ends in "%~" and 16 digits
// of a digest of the whole name, so that it stays unique.
QString SafePathName(const QString& name, qsizetype maxBytes = 255);

// The recording folder beside the program, with a trailing "/".
QString RecordingFolder();

// The recording folder of a group, with a trailing "/"; the recording folder itself for an empty name.
QString GroupRecordFolder(const QString& groupName);

// The temporary recording of a batch in a group's recording folder (folder with a trailing "/").
QString TemporaryRecording(const QString& groupFolder);

// The file name of an order number's recording: its SafePathName and ".wav".
QString RecordingFileName(const QString& orderId);

// The recording of an order number in a group's recording folder (folder with a trailing "/").
QString RecordingFile(const QString& groupFolder, const QString& orderId);

// As the list marks recordings: an order number has one when its file exists in the group's folder;
// an empty one has none.
bool HasRecording(const QString& groupFolder, const QString& orderId);

// The recording marks of one load of the passenger list: the group folder is listed once, and an
// order number is marked "有" when its recording is among the files (compared case-sensitively).
class RecordingMarks
{
public:
    explicit RecordingMarks(const QString& groupFolder);
    // "有" when orderId is not empty and its recording exists, otherwise "无".
    QString mark(const QString& orderId) const;

private:
    QSet<QString> m_stems;
};
