#include "areacodes/AreaCodeLibrary.h"

#include "areacodes/AreaCodes.h"

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <memory>
#include <string>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {
constexpr int China = 86;

// Subscriber numbers to try under a code. The library judges whole numbers, and which subscriber
// numbers a code holds differs (seven or eight digits, some first digits unused), so several are
// tried; none begins with 0 or 1, which would read as a longer code or a service number.
const char* const Subscribers[] = {"23456789", "2345678",  "62345678", "6234567",  "82345678", "8234567",  "33456789",
                                   "3345678",  "55345678", "5534567",  "44345678", "4434567",  "77345678", "7734567"};

const PhoneNumberOfflineGeocoder& Geocoder()
{
    // Made once: it reads the library's compiled-in tables.
    static const auto geocoder = std::make_unique<PhoneNumberOfflineGeocoder>();
    return *geocoder;
}

// A fixed-line number under the national code (without its "0") whose area code is exactly that
// code, so that a code that only opens a longer one (031 before 0311) or mobile numbers (0158) gives
// none.
std::optional<PhoneNumber> NumberUnder(const std::string& national)
{
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    for (const char* subscriber : Subscribers) {
        PhoneNumber number;
        number.set_country_code(China);
        number.set_national_number(std::stoull(national + subscriber));
        if (!util.IsValidNumber(number))
            continue;
        const PhoneNumberUtil::PhoneNumberType type = util.GetNumberType(number);
        if (type != PhoneNumberUtil::FIXED_LINE && type != PhoneNumberUtil::FIXED_LINE_OR_MOBILE)
            continue;
        if (util.GetLengthOfGeographicalAreaCode(number) == int(national.size()))
            return number;
    }
    return std::nullopt;
}
}

std::optional<QString> AreaCodeCity(const QString& code)
{
    if (code.size() < 3 || code.size() > 4 || !code.startsWith(QLatin1Char('0')) || !IsCodeDigits(code))
        return std::nullopt;
    const std::optional<PhoneNumber> number = NumberUnder(code.mid(1).toStdString());
    if (!number)
        return std::nullopt;
    const std::string city = Geocoder().GetDescriptionForNumber(*number, icu::Locale("zh", "CN"));
    if (city.empty())
        return std::nullopt;
    return QString::fromStdString(city);
}

const QList<KnownAreaCode>& KnownAreaCodes()
{
    static const QList<KnownAreaCode> codes = [] {
        QList<KnownAreaCode> found;
        const auto take = [&found](int national) {
            const QString code = QStringLiteral("0") + QString::number(national);
            if (const std::optional<QString> city = AreaCodeCity(code))
                found.append({code, *city});
        };
        take(10);
        for (int national = 20; national <= 29; ++national)
            take(national);
        for (int national = 300; national <= 999; ++national)
            take(national);
        return found;
    }();
    return codes;
}

std::optional<KnownAreaCode> KnownAreaCodeFor(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (IsCodeDigits(text)) {
        const QString code = text.startsWith(QLatin1Char('0')) ? text : QStringLiteral("0") + text;
        if (const std::optional<QString> city = AreaCodeCity(code))
            return KnownAreaCode{code, *city};
        return std::nullopt;
    }
    std::optional<KnownAreaCode> named;
    for (const KnownAreaCode& known : KnownAreaCodes()) {
        if (!known.city.contains(text))
            continue;
        if (named)
            return std::nullopt;
        named = known;
    }
    return named;
}
