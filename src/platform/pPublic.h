#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// Application globals. They live for the whole run and belong to no window.
extern QString AppTitle;         // "Velmora"
extern QString AppPath;          // the application folder, with a trailing "/"
extern QString AppVersion;       // four-part file version, e.g. 1.0.0.1
extern QString RecordPath;       // recording folder of the chosen group, with a trailing "/"
extern QString RecordTmpFile;    // the temporary recording in RecordPath
extern std::int32_t UboxHandle;  // the voice box device handle (a UBOX_HANDLE), 0 until the device is found
extern bool UboxOpened;          // communication with the voice box is open

// Waits ms milliseconds while the user interface stays alive: pending events are handled at least
// once, even for 0 or a negative time, and then as they arrive until the time has passed. Any handler
// of the program may run inside it.
void Delay(int ms);

// Doubles every single quotation mark, for text placed between single quotes in a statement.
QString SqlEscape(const QString& text);

// The program's four-part file version without leading zeros, or "0" when it has none.
QString GetFileVersionText();
// The same rule applied to a version text; "0" when it is not four whole numbers.
QString FormatFileVersion(const QString& version);

// True for digits with at most one inner point, where the part before a point holds at most one "0".
bool IsNumberText(const QString& text);

// Cuts text at every delimiter, at most max times when max > 0; the rest is the last entry.
// pump runs once for every part cut off (an empty one does nothing). The pump only keeps the window
// live while a huge text is cut: a caller in a window hands it its own way of handling pending events,
// and any handler of the program may run inside it then.
QStringList SplitText(const QString& text, const QString& delimiter, int max, const std::function<void()>& pump);

// The text between the first start marker and the first stop marker after it.
// An empty start means from the beginning; an empty stop means to the end.
QString TextBetween(const QString& source, const QString& start, const QString& stop);

// A group's date as the booking line takes it: the last four characters of "0000" + the stored value.
QString FourDigitDate(const QString& stored);

// Removes leading and trailing characters with codes up to 32, nothing else.
QString TrimText(const QString& text);

// The text of a single-line field as it is used: without NUL and line breaks (CR, LF) anywhere, which
// a paste can bring in. The database would drop a NUL and a path would keep it, so the stored value and
// the file name must both come from this text.
QString SingleLineText(const QString& text);
