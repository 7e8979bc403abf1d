#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the practice line wrote of its last call (the newest transcript in its folder), as a test
// reads it beside the recording.
struct TranscriptLine
{
    qint64 ms = 0;  // from the end of the dialed number
    QString text;
};
QList<TranscriptLine> PracticeTranscript();
// The same lines without their times.
QStringList PracticeTranscriptTexts();
