#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// What the tools and help menus start or open, and their texts. No window: the handlers in
// ToolsHelpCommands.cpp ask these, then hand the result to the desktop (platform/Shell.h).

// Calculator programs of the common desktops, by plain name, in the order they are looked for.
QStringList CalculatorPrograms();
// The first of CalculatorPrograms() that is an executable file in one of dirs (the system path when dirs
// is empty), by its plain name; empty when there is none.
QString FindCalculator(const QStringList& dirs = {});
// The warning when no calculator is found.
QString NoCalculatorText();

// Said when no database driver was registered: the program's own engine needs none.
QString NoDriverNeededText();
// Said when the updater is not beside the program: nothing is updated and the program keeps running.
QString NoUpdaterText();

// Whether this system's voice box needs the vendor's library installed; where it does not (the box is
// the program's own, simulated or a SIP line), the installer item says so after its question.
bool VoiceBoxLibraryNeeded();
QString NoVoiceBoxLibraryNeededText();

// Said when a page, the guide or a mail address cannot be opened: where it is, so that the user can
// open it by hand. missing: the local file is not there at all.
QString CannotOpenText(const QUrl& url, bool missing);

// Files that come with the program, in its folder (programFolder ends with "/").
QString VoiceBoxInstallerFile(const QString& programFolder);
QString UpdaterFile(const QString& programFolder);
// A page of the user guide installed with the program: "index.html" or "about.html".
QUrl GuidePage(const QString& programFolder, const QString& page);

// Contact data, kept in Velmora.ini; the about box shows all three.
namespace ContactKeys {
inline constexpr const char* HomePage = "Contact/HomePage";
inline constexpr const char* FeedbackMail = "Contact/FeedbackMail";
inline constexpr const char* QQ = "Contact/QQ";
}
// The value of a contact key, trimmed; empty when the key is missing.
QString ContactValue(const char* key);

// The home page of the setting; without one, the guide's page about the program.
QUrl HomePageUrl(const QString& homePage, const QString& programFolder);
// "mailto:" + the address.
QUrl FeedbackUrl(const QString& address);
// The box shown when no feedback address is kept: it names the key and the file to set it in.
QString NoFeedbackAddressText(const QString& settingsFile);

// The about box's contact labels, in order: home page, e-mail, QQ; "未设置" stands for a missing value.
QStringList ContactLabelTexts(const QString& homePage, const QString& mail, const QString& qq);
