// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

// What the Qt tests expect of the program, written out by hand once for all of them: the advice of
// each day of March 2011, the calendar's title and the windows' designed sizes, the About dialog's
// version and history, its address's colour and the address it hands to the browser, and the
// character heights the windows' texts take on desktops of several text sizes. None of it is read
// from the program's own tables: a test that compared the program with a copy of itself could not
// fail.

#include "buildinfo.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <string_view>

namespace lunartest {

inline const QString CalendarTitle = QStringLiteral("Лунный календарь посадок на март 2011");
// The bar between the day list and the advice, as assistive technology names it.
inline const QString SplitterName = QStringLiteral("Ширина столбца дней");

// The windows as they were designed, for a desktop whose text is 12 pixels high.
inline constexpr int DesignedTextPixels = 12;
inline constexpr QSize CalendarSize(716, 429);
inline constexpr int DayColumnWidth = 170;
inline constexpr int QuestionButtonWidth = 27;
inline constexpr QSize AboutSize(336, 240);
inline constexpr QSize OkSize(75, 25);

// The advice the calendar gives for each day of March 2011, day 1 first, UTF-8 byte for byte.
// Days 4 and 19 are the new moon and the full moon.
inline constexpr std::array<std::string_view, 31> Advice = {
    "Неблагоприятный день для посева, посадки и пересадки растений.",
    "Занимаемся удалением больных и неправильно развивающихся растений.",
    "Подходящий день для посева и внесения удобрений.",
    "Новолуние. Растениями не занимаемся.",
    "Сегодня рекомендуется осуществить полив комнатных растений.",
    "Проведите посадку в теплицах лука, чеснока, жгучего перца.",
    "Благоприятное время для посадки и опрыскивания.",
    "Идеальная пора для посадки и пересадки комнатных растений.",
    "Сеем семена перца, баклажанов, томатов, огурцов на рассаду.",
    // The one text that ends with a blank after its full stop.
    "Благоприятный день для посева укропа, петрушки, лука, шпината. ",
    "Хороший период для посева бобовых культур.",
    "Подходящее время для обрезки растений и рыхления почвы.",
    "Время посева семян цветов на рассаду.",
    "Займитесь посадкой семян, обрезкой и поливом растений.",
    "Время для посева и посадки растений, не требующих много воды.",
    "Хороший день для прививки садовых деревьев и кустарников.",
    "Займитесь пикировкой овощной и цветочной рассады.",
    "Рекомендуется заняться обрезкой и прививкой садовых посадок.",
    "Полнолуние. Нежелательны любые работы с растениями.",
    // "почты" is kept exactly as the calendar gives it.
    "Занимаемся рыхлением почты и подкормкой минеральными удобрениями.",
    "Не забудьте о поливе и подкормке растений настоями органики.",
    "Сегодня можно пикировать рассаду, сажать в горшки декоративные растения.",
    "Рекомендуется проведение санитарной обрезки в саду и опрыскивание.",
    "Займитесь защитой ягодных кустарников от болезней и вредителей.",
    "Сегодня также благоприятный день для борьбы с вредителями.",
    "Подходящий день для пикирования овощной и цветочной рассады.",
    "Сегодня можно сеять на рассаду сельдерей, низкорослые томаты и цветы.",
    "Неудачный день для посева, посадок и пересадок.",
    "Займитесь санитарной обрезкой садовых деревьев и кустарников.",
    "Рекомендуется рыхление почвы и проведение защитных мероприятий.",
    "Благоприятный день для полива, органических подкормок и обрезки деревьев.",
};

// The advice for a day of March (1..31); any other day ends the run, naming it.
inline QString dayText(int day)
{
    if (day < 1 || day > int(Advice.size()))
        qFatal("there is no day %d in March; the calendar's days are 1 to %d", day, int(Advice.size()));
    const std::string_view text = Advice[std::size_t(day - 1)];
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The About dialog's change history, line by line, newest first; its version is the newest entry's.
inline const QString Version = QStringLiteral("1.003 (16.02.2011)");
inline const QStringList History = {
    Version + QStringLiteral(" - Исправлены небольшие ошибки"),
    QStringLiteral("1.002 (15.02.2011) - Исправлена ошибка с повторным "),
    QStringLiteral("                                   выводом первого элемента"),
    QStringLiteral("                                - Оптимизирован размер программы"),
    QStringLiteral("1.001 (03.02.2011) - Улучшен интерфейс"),
    QStringLiteral("1.000 (30.01.2011) - Первый публичный релиз"),
};

// The About dialog's web address is drawn pure blue, as designed, on any background where that
// reaches the contrast that WCAG's AA level asks of text; elsewhere a blue that does.
inline const QColor AddressBlue(0, 0, 255);
inline constexpr qreal ReadableContrast = 4.5;

// What the browser is asked to open when the user follows the About dialog's address: the site the
// program is built with, always as a web address.
inline QUrl siteUrl()
{
    return QUrl(QStringLiteral("http://") + QString::fromUtf8(BuildInfo::SiteAddress));
}

// The character heights, in pixels, of the calendar's headings (designed 16) and of the About
// dialog's title (designed 15) on a desktop whose text is 'desktop' pixels high: in proportion to
// the desktop's text where that is larger than designed, rounded, and never smaller than designed.
struct DesktopText
{
    const char *name;
    int desktop;
    int heading;
    int title;
};

// The desktop's text in points, at 96 dots an inch, in the comments.
inline constexpr DesktopText DesktopTexts[] = {
    {"smaller: nothing shrinks", 9, 16, 15}, // 7 points
    {"as designed", 12, 16, 15}, // 9 points: Qt's own DejaVu Sans 9
    {"KDE's Noto Sans 10", 13, 17, 16}, // 10 points
    {"GNOME's Cantarell 11", 15, 20, 19}, // 11 points
    {"200 %", 29, 39, 36}, // 22 points: GNOME's large text
};

// The row for a desktop whose text is 'pixels' high; one the table lacks ends the run, naming it.
inline const DesktopText &desktopText(int pixels)
{
    for (const DesktopText &row : DesktopTexts) {
        if (row.desktop == pixels)
            return row;
    }
    qFatal("the table of desktop text sizes has no row for %d-pixel text", pixels);
}

} // namespace lunartest
