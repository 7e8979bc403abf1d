/*
 * Builds the SQL lines for the _AreaNumber table as lists of lines, the booking-line caption and
 * its two inverses, the editor's checks and messages, where the directory opens, and what a
 * directory choice writes back to an AreaCodeRow. Values are pasted straight into the SQL text, so
 * callers pass code and city already escaped. The caption functions share the Direct prefix and
 * the BookingLine suffix: CallCaption builds "直拨0571-95105105", CallDialString reduces it to
 * "057195105105", and CallCaptionCode recovers "0571". The three GiveBack functions differ only in
 * whether they touch the confirmed code and the city.
 */
#include "areacodes/AreaCodes.h"

#include "data/CsvImport.h"
#include "platform/pPublic.h"

namespace {
const QString BookingLine = QStringLiteral("95105105");
// Prefix that CallDialString strips and CallCaptionCode skips; it must stay the same in all three
// caption functions.
const QString Direct = QStringLiteral("直拨");
const QLatin1Char Quote('\'');
}

QStringList AllAreaCodesStatement()
{
    return {QStringLiteral("select * from _areanumber")};
}

QStringList AreaCodeSearchStatement(const QString& text)
{
    // Escaped once and used in both LIKE patterns, so a row matches when either its code or its
    // city holds the text anywhere.
    const QString escaped = SqlEscape(text);
    return {QStringLiteral("select * from _AreaNumber"),
            QStringLiteral("where CodeID like '%") + escaped + QStringLiteral("%'"),
            QStringLiteral("or Tagname like '%") + escaped + QStringLiteral("%'")};
}

QStringList AreaCodeCountStatement(const QString& code, int id)
{
    QString line = QStringLiteral("select count(*) from _AreaNumber where CodeID='") + code + Quote;
    // With a nonzero id the edited row is left out of the count, so saving a row under its own
    // unchanged code is not refused as taken.
    if (id != 0)
        line += QStringLiteral(" and uniqid<>") + QString::number(id);
    return {line};
}

QStringList SaveAreaCodeStatement(const QString& code, const QString& city, int id)
{
    if (id != 0)
        return {QStringLiteral("update _AreaNumber set"), QStringLiteral("CodeID='") + code + Quote,
                QStringLiteral(",Tagname='") + city + Quote, QStringLiteral("where uniqid=") + QString::number(id)};
    // An insert from a one-row select of the two quoted values; the id is not used here, so uniqid
    // comes from the table.
    return {QStringLiteral("Insert Into _AreaNumber(CodeID,Tagname)"), QStringLiteral("select"), Quote + code + Quote,
            QStringLiteral(",'") + city + Quote};
}

QStringList DeleteAreaCodesStatement(const QString& ids)
{
    return {QStringLiteral("Delete From _AreaNumber where Uniqid in (") + ids + QLatin1Char(')')};
}

QStringList AreaCodeImportStatement(const QString& line)
{
    // Quotes are doubled as in the other imports, so a city with a quote comes in as written.
    return {QStringLiteral("insert into _AreaNumber(CodeId,Tagname)"), QStringLiteral("Select ") + ImportValues(line)};
}

QString CallCaption(const QString& code)
{
    // An empty code gives "直拨95105105"; "0571" gives "直拨0571-95105105".
    return code.isEmpty() ? Direct + BookingLine : Direct + code + QLatin1Char('-') + BookingLine;
}

QString CallDialString(const QString& caption)
{
    // Copied first, because QString::remove changes the string it is called on.
    QString digits = caption;
    return digits.remove(Direct).remove(QLatin1Char('-'));
}

QString CallCaptionCode(const QString& caption)
{
    if (!caption.startsWith(Direct) || !caption.endsWith(QLatin1Char('-') + BookingLine))
        return {};
    // Skips the prefix and drops the suffix with its hyphen: "直拨0571-95105105" has 15 characters,
    // 15 - 2 - 8 - 1 = 4, so mid(2, 4) is "0571". A caption with no code fails the endsWith check
    // and gives empty.
    return caption.mid(Direct.size(), caption.size() - Direct.size() - BookingLine.size() - 1);
}

bool IsCodeDigits(const QString& text)
{
    return IsNumberText(text) && !text.contains(QLatin1Char('.'));
}

QString NoMatchText(const QString& text)
{
    const QString noMatch = QStringLiteral("没有符合条件的数据");
    // Text with a letter or a dot, such as part of a city name, gets only the plain no-match line.
    if (!IsCodeDigits(text))
        return noMatch;
    return noMatch + QStringLiteral("\r\n") + text + QStringLiteral(" 不是中国的长途区号 (区号如 010、021、0571).");
}

QString AddKnownCodeQuestion(const QString& code, const QString& city)
{
    // %1 appears twice; both are filled with the code, and %2 with the city.
    return QStringLiteral("区号表中没有 %1.\r\n%1 是%2的区号, 是否加入区号表并选用?").arg(code, city);
}

QString FalseAreaCodeText(const QString& code)
{
    return QStringLiteral("区号 %1 不是中国的长途区号, 没有拨号.\r\n请在区号栏中改正区号, 或清空区号直拨95105105.")
        .arg(code);
}

std::optional<AreaCodeRefusal> CheckAreaCodeFields(const QString& code, const QString& city)
{
    // The first failing check wins, so the editor shows one message and focuses one field at a
    // time.
    if (code.isEmpty())
        return AreaCodeRefusal{QStringLiteral("请输入区号."), AreaCodeRefusal::Code};
    if (city.isEmpty())
        return AreaCodeRefusal{QStringLiteral("请输入城市."), AreaCodeRefusal::City};
    if (!IsNumberText(code))
        return AreaCodeRefusal{QStringLiteral("输入的区号格式不对."), AreaCodeRefusal::Code};
    return std::nullopt;
}

QString AreaCodeTakenText(const QString& code)
{
    return QStringLiteral("区号:\"") + code + QStringLiteral("\" 已存在,请重新输入.");
}

QPoint DirectoryPosition(const QPoint& cursor, const QSize& window, const QSize& screen)
{
    // Example: screen 1920x1080, window 260x360, cursor at (1800, 900). 1800 + 260 is not below
    // 1920, so x = 1920 - 260 - 20 = 1640; 900 + 360 + 20 is not below 1080, so y = 1080 - 360 -
    // 30 = 690.
    const int x = cursor.x() + window.width() < screen.width() ? cursor.x() - 20 : screen.width() - window.width() - 20;
    const int y =
        cursor.y() + window.height() + 20 < screen.height() ? cursor.y() : screen.height() - window.height() - 30;
    return {x, y};
}

void GiveBackChoice(AreaCodeRow& row, const QString& code, const QString& city)
{
    row.setCode(code);
    row.setCity(city);
    // The confirmed code is set here, so a later cancel returns to this choice.
    row.setConfirmedCode(code);
    row.setCallCaption(CallCaption(code));
}

void GiveBackNone(AreaCodeRow& row)
{
    // The confirmed code is left alone, so a later cancel brings back the code confirmed before
    // this.
    row.setCode({});
    row.setCity({});
    row.setCallCaption(CallCaption({}));
}

void GiveBackCancel(AreaCodeRow& row)
{
    // Only the code and the caption go back; the city field keeps whatever it showed.
    const QString code = row.confirmedCode();
    row.setCode(code);
    row.setCallCaption(CallCaption(code));
}
