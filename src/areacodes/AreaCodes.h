#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

// The area codes of the booking line: the statements on _AreaNumber, the editor's checks, where the
// directory opens, and what a choice writes back to the area-code row. Text from the user or a file
// stands between single quotes after SqlEscape; keys read from the database stand bare.

// Every area code, in the database's order.
QStringList AllAreaCodesStatement();
// The codes and cities that hold the text (a code or part of a city's name).
QStringList AreaCodeSearchStatement(const QString& text);
// Counts the rows with the code (already escaped), other than the row with the id (0 when adding).
QStringList AreaCodeCountStatement(const QString& code, int id);
// Stores code and city (both already escaped): a new row for the id 0, otherwise the row with the id.
QStringList SaveAreaCodeStatement(const QString& code, const QString& city, int id);
// Deletes the rows with the ids (joined by ",").
QStringList DeleteAreaCodesStatement(const QString& ids);
// Inserts the area code of one data line of an import file.
QStringList AreaCodeImportStatement(const QString& line);

// The caption of the booking-line button: the number it dials, with the code as prefix when there is one.
QString CallCaption(const QString& code);
// The dial string a caption of the booking-line button stands for.
QString CallDialString(const QString& caption);
// The area code a caption of the booking-line button dials in front of the booking line; empty for none.
QString CallCaptionCode(const QString& caption);

// Digits alone, as an area code is written (not empty).
bool IsCodeDigits(const QString& text);
// What the area-code field says when no row holds the typed text: digits that are no area code are
// told so.
QString NoMatchText(const QString& text);
// The question that offers a known code missing from the table, to be added and taken.
QString AddKnownCodeQuestion(const QString& code, const QString& city);
// Why the booking line is not dialed with a code that is no area code.
QString FalseAreaCodeText(const QString& code);

// What the editor refuses, in the order it checks, with the field to correct.
struct AreaCodeRefusal
{
    enum Field { Code, City };
    QString text;
    Field field = Code;
};
// code and city trimmed (and escaped); the uniqueness check needs the database and comes after these.
std::optional<AreaCodeRefusal> CheckAreaCodeFields(const QString& code, const QString& city);
QString AreaCodeTakenText(const QString& code);

// Where the directory's top-left corner goes: near the cursor, kept inside the screen.
QPoint DirectoryPosition(const QPoint& cursor, const QSize& window, const QSize& screen);

// The area-code row of the main window as the directory and the area-code field write it: the code,
// the city, the confirmed area code and the booking-line button's caption.
class AreaCodeRow
{
public:
    virtual ~AreaCodeRow() = default;
    virtual QString confirmedCode() const = 0;
    virtual void setConfirmedCode(const QString& code) = 0;
    virtual void setCode(const QString& code) = 0;
    virtual void setCity(const QString& city) = 0;
    virtual void setCallCaption(const QString& caption) = 0;
};

// A code was chosen (or found as the only match): it is shown, confirmed and dialed as prefix.
void GiveBackChoice(AreaCodeRow& row, const QString& code, const QString& city);
// No code: the row is emptied and the line dialed without prefix; the confirmed code stays.
void GiveBackNone(AreaCodeRow& row);
// Cancelled: the row goes back to the confirmed code; the city stays.
void GiveBackCancel(AreaCodeRow& row);
