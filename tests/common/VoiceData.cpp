/*
 * Builds a private copy of espeak-ng's data for a test, optionally damaged, and sets an
 * environment variable for one scope. MakeVoiceData finds the system data through the library,
 * copies the lang folder and the listed files, then applies the damage.
 */
#include "common/VoiceData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

namespace {

// espeak-ng's own data folder, as the library finds it.
QString SystemVoiceData()
{
    // The path is initialized before espeak_Info can report it.
    espeak_ng_InitializePath(nullptr);
    const char* path = nullptr;
    espeak_Info(&path);
    return path ? QString::fromLocal8Bit(path) : QString();
}

bool CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        // The first file or folder that fails to copy stops the copy with false.
        if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

}

bool MakeVoiceData(const QString& folder, const QString& damage)
{
    const QString system = SystemVoiceData();
    const QString data = QDir(folder).filePath(QStringLiteral("espeak-ng-data"));
    if (system.isEmpty() || !CopyFolder(system + QStringLiteral("/lang"), data + QStringLiteral("/lang")))
        return false;
    for (const char* file : {"phondata", "phonindex", "phontab", "intonations", "cmn_dict", "en_dict"}) {
        if (!QFile::copy(system + QLatin1Char('/') + QLatin1String(file),
                         data + QLatin1Char('/') + QLatin1String(file)))
            return false;
    }
    // The damage's words after the first name the target: "remove lang/cmn" targets
    // espeak-ng-data/lang/cmn.
    const QString target = data + QLatin1Char('/') + damage.section(QLatin1Char(' '), 1);
    if (damage.startsWith(QStringLiteral("cut ")))
        return QFile::resize(target, 100000);
    if (damage.startsWith(QStringLiteral("remove ")))
        return QFile::remove(target);
    // A damage of any other kind gives false after the copy is made; no damage gives true.
    return damage.isEmpty();
}

// m_name keeps only the pointer, so name must outlive the object.
ScopedVariable::ScopedVariable(const char* name, const QByteArray& value)
    : m_name(name), m_saved(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value);
}

ScopedVariable::~ScopedVariable()
{
    if (m_had)
        qputenv(m_name, m_saved);
    else
        qunsetenv(m_name);
}
