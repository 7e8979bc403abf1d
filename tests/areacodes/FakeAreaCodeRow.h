#pragma once

#include "areacodes/AreaCodes.h"

// An area-code row that only remembers what it was given; it starts with a typed code, a city and
// the confirmed code 020.
struct FakeAreaCodeRow final : AreaCodeRow
{
    QString code = QStringLiteral("typed");
    QString city = QStringLiteral("城市");
    QString confirmed = QStringLiteral("020");
    QString caption = QStringLiteral("unchanged");

    QString confirmedCode() const override { return confirmed; }
    void setConfirmedCode(const QString& c) override { confirmed = c; }
    void setCode(const QString& c) override { code = c; }
    void setCity(const QString& c) override { city = c; }
    void setCallCaption(const QString& c) override { caption = c; }
};
