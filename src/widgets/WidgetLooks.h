#pragma once

#include <QFont>
#include <QPalette>
#include <QWidget>

// Looks the windows share.

// Read-only fields that show data wear the system's tooltip background.
inline void SetTooltipBackground(QWidget* widget)
{
    QPalette pal = widget->palette();
    const QColor tip = pal.color(QPalette::ToolTipBase);
    pal.setColor(QPalette::Base, tip);
    pal.setColor(QPalette::Button, tip);
    widget->setPalette(pal);
}

// The windows' font, "宋体" (Qt falls back to the installed Chinese font), bold.
inline QFont BoldFont(int pixels = 12)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}
