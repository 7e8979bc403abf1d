/*
 * Builds the texts, file paths and URLs that the tools and help menus act on, without showing any
 * window itself. The calculator search walks CalculatorPrograms in its fixed order and stops at
 * the first hit. Contact values are read from the settings and trimmed, then feed HomePageUrl,
 * FeedbackUrl and ContactLabelTexts. Program files and guide pages are made by plain string
 * concatenation, so the folder passed in must already end with a separator.
 */
#include "app/ToolsHelp.h"

#include "platform/Settings.h"
#include "platform/pPublic.h"

#include <QDir>
#include <QStandardPaths>

QStringList CalculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),         QStringLiteral("mate-calc"),
            QStringLiteral("galculator"),       QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

QString FindCalculator(const QStringList& dirs)
{
    // The list order is the preference: with both gnome-calculator and xcalc installed,
    // gnome-calculator is returned.
    for (const QString& name : CalculatorPrograms()) {
        if (!QStandardPaths::findExecutable(name, dirs).isEmpty())
            return name;
    }
    return {};
}

QString NoCalculatorText()
{
    return QStringLiteral("找不到计算器程序.\r\n请先安装以下程序之一: ") +
           CalculatorPrograms().join(QStringLiteral(", "));
}

QString NoDriverNeededText()
{
    return QStringLiteral("本程序使用内置的数据库引擎,无需安装 SQL CE 驱动.");
}

QString NoUpdaterText()
{
    return QStringLiteral("没有安装在线升级程序,无法执行在线升级.");
}

bool VoiceBoxLibraryNeeded()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QString NoVoiceBoxLibraryNeededText()
{
    return QStringLiteral("本程序在此系统上使用自带的语音盒 (模拟语音盒或 SIP 线路),无需安装语音盒动态库.");
}

QString CannotOpenText(const QUrl& url, bool missing)
{
    // A missing file is checked first, so a guide page that is not installed gets the reinstall
    // text rather than the browser text.
    if (missing)
        return QStringLiteral("找不到文件:\r\n%1\r\n请重新安装本程序.")
            .arg(QDir::toNativeSeparators(url.toLocalFile()));
    // The local file exists here, so the only reason left for failing is that nothing on the
    // desktop opens it.
    if (url.isLocalFile())
        return QStringLiteral(
                   "无法打开 %1:\r\n系统中没有可以打开网页的程序 (浏览器). 请安装浏览器, 或用浏览器打开这个文件.")
            .arg(QDir::toNativeSeparators(url.toLocalFile()));
    if (url.scheme() == QLatin1String("mailto"))
        return QStringLiteral("无法写邮件:\r\n系统中没有邮件程序. 请用您的邮箱写信到 %1.").arg(url.path());
    return QStringLiteral("无法打开网页:\r\n系统中没有浏览器. 网址是 %1").arg(url.toString());
}

QString VoiceBoxInstallerFile(const QString& programFolder)
{
    // Concatenation only: "/opt/velmora/" gives "/opt/velmora/setup_ubox.exe"; a folder without
    // its trailing "/" would fuse with the file name.
    return programFolder + QStringLiteral("setup_ubox.exe");
}

QString UpdaterFile(const QString& programFolder)
{
    return programFolder + QStringLiteral("Update.exe");
}

QUrl GuidePage(const QString& programFolder, const QString& page)
{
    return QUrl::fromLocalFile(programFolder + QStringLiteral("guide/") + page);
}

QString ContactValue(const char* key)
{
    return TrimText(Settings::Value(QString::fromLatin1(key)).toString());
}

QUrl HomePageUrl(const QString& homePage, const QString& programFolder)
{
    if (homePage.isEmpty())
        return GuidePage(programFolder, QStringLiteral("about.html"));
    return QUrl::fromUserInput(homePage);
}

QUrl FeedbackUrl(const QString& address)
{
    // The address goes in as it is, with no check or escaping.
    return QUrl(QStringLiteral("mailto:") + address);
}

QString NoFeedbackAddressText(const QString& settingsFile)
{
    return QStringLiteral("尚未设置反馈邮箱.\r\n请在设置文件 %1 中设置 %2 项.")
        .arg(settingsFile, QString::fromLatin1(ContactKeys::FeedbackMail));
}

QStringList ContactLabelTexts(const QString& homePage, const QString& mail, const QString& qq)
{
    // ContactValue has already trimmed the value, so a setting of only spaces also shows "未设置".
    const auto orUnset = [](const QString& value) { return value.isEmpty() ? QStringLiteral("未设置") : value; };
    return {QStringLiteral("网址：") + orUnset(homePage), QStringLiteral("邮箱：") + orUnset(mail),
            QStringLiteral("QQ：") + orUnset(qq)};
}
