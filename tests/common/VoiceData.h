#pragma once

#include <QByteArray>
#include <QString>

// The practice line's voice data, made for one test: a copy of what espeak-ng needs for the Mandarin
// voice in folder/espeak-ng-data, where espeak-ng looks with ESPEAK_DATA_PATH=folder. A damage makes it
// unusable as a broken installation would: "cut phondata" (the file cut short), "remove <file>" (a
// file or a path under the data folder missing). False when it could not be made.
bool MakeVoiceData(const QString& folder, const QString& damage = {});

// Sets an environment variable for as long as it lives, then puts back what was there.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const QByteArray& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    QByteArray m_saved;
    bool m_had = false;
};
