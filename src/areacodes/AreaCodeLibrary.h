#pragma once

#include <QList>
#include <QString>
#include <optional>

// China's fixed-line area codes as libphonenumber knows them, each named by its offline geocoder in
// Simplified Chinese ("浙江省杭州市"). The library's data comes with the system, so a newer library
// brings its newer codes.

struct KnownAreaCode
{
    QString code;  // with its leading "0": 010, 0571
    QString city;
};

// The city or region of a code written as it is dialed in China (with its leading "0"), or nothing
// when the library knows no fixed-line area under it: 0158 opens mobile numbers, 026 is unassigned.
std::optional<QString> AreaCodeCity(const QString& code);

// Every area code: 010, 020 to 029 and four-digit codes 03xx to 09xx, in ascending order. Worked out
// on first use and kept for the run.
const QList<KnownAreaCode>& KnownAreaCodes();

// The known area code a text typed into the area-code field names, for when the table holds no row
// for it: the code itself (with or without its leading "0"), or the only known code whose name holds
// the text ("杭州"). Nothing for anything else.
std::optional<KnownAreaCode> KnownAreaCodeFor(const QString& text);
