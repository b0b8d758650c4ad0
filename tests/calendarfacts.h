// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

// What the Qt tests expect of the program: the advice of each day of March 2011, the calendar's
// title and the windows' designed sizes, the About dialog's version and history, its address's
// colour and the address it hands to the browser, and the character heights the windows' texts
// take on desktops of several text sizes. They are written out by hand once, in
// calendar_facts.json, which the end-to-end tests read too (e2e/calendar_facts.py); CMake gives the
// tests its path. None of it is read from the program's own tables: a test that compared the
// program with a copy of itself could not fail.

#include "buildinfo.h"

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace lunartest {

namespace facts {

// The file, read once; one that cannot be read, or is not a JSON object, ends the run, naming it.
inline const QJsonObject &all()
{
    static const QJsonObject facts = [] {
        QFile file(QString::fromUtf8(LUNAR_CALENDAR_FACTS));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the expected facts %s: %s", LUNAR_CALENDAR_FACTS, qPrintable(file.errorString()));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (!document.isObject())
            qFatal("the expected facts %s are not a JSON object: %s at byte %d", LUNAR_CALENDAR_FACTS,
                   qPrintable(error.errorString()), error.offset);
        return document.object();
    }();
    return facts;
}

// The fact at a path of keys ("designed/calendar_size"); one that is not there ends the run, naming it.
inline QJsonValue value(const char *path)
{
    QJsonValue found = all();
    for (const QString &key : QString::fromLatin1(path).split(u'/')) {
        found = found.toObject().value(key);
        if (found.isUndefined())
            qFatal("the expected facts %s have no %s", LUNAR_CALENDAR_FACTS, path);
    }
    return found;
}

inline QJsonValue value(const char *path, bool (QJsonValue::*is)() const, const char *kind)
{
    const QJsonValue found = value(path);
    if (!(found.*is)())
        qFatal("the expected fact %s of %s is not %s", path, LUNAR_CALENDAR_FACTS, kind);
    return found;
}

inline QString text(const char *path)
{
    return value(path, &QJsonValue::isString, "a text").toString();
}

inline double number(const char *path)
{
    return value(path, &QJsonValue::isDouble, "a number").toDouble();
}

inline QSize size(const char *path)
{
    const QJsonArray pair = value(path, &QJsonValue::isArray, "a width and a height").toArray();
    if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
        qFatal("the expected fact %s of %s is not a width and a height", path, LUNAR_CALENDAR_FACTS);
    return QSize(pair[0].toInt(), pair[1].toInt());
}

inline QStringList texts(const char *path)
{
    QStringList found;
    for (const QJsonValue line : value(path, &QJsonValue::isArray, "a list of texts").toArray()) {
        if (!line.isString())
            qFatal("the expected fact %s of %s is not a list of texts", path, LUNAR_CALENDAR_FACTS);
        found << line.toString();
    }
    return found;
}

} // namespace facts

inline const QString CalendarTitle = facts::text("title");
// The bar between the day list and the advice, as assistive technology names it.
inline const QString SplitterName = facts::text("names/splitter");

// The windows as they were designed, for a desktop whose text is DesignedTextPixels high.
inline const int DesignedTextPixels = int(facts::number("designed/text_pixels"));
inline const QSize CalendarSize = facts::size("designed/calendar_size");
inline const int DayColumnWidth = int(facts::number("designed/day_column_width"));
inline const int QuestionButtonWidth = int(facts::number("designed/question_button_width"));
inline const QSize AboutSize = facts::size("designed/about_size");
inline const QSize OkSize = facts::size("designed/ok_size");

// The advice the calendar gives for each day of March 2011, day 1 first; the file lists the days
// in their order, each with its number, or the run ends naming the first out of place.
inline const QStringList Advice = [] {
    QStringList advice;
    for (const QJsonValue day : facts::value("days", &QJsonValue::isArray, "a list of days").toArray()) {
        if (day.toObject().value(u"day").toInt() != advice.size() + 1 || !day.toObject().value(u"advice").isString())
            qFatal("the expected facts %s list no advice for day %d in its place", LUNAR_CALENDAR_FACTS,
                   int(advice.size() + 1));
        advice << day.toObject().value(u"advice").toString();
    }
    return advice;
}();

// The advice for a day of March (1..31); any other day ends the run, naming it.
inline QString dayText(int day)
{
    if (day < 1 || day > int(Advice.size()))
        qFatal("there is no day %d in March; the calendar's days are 1 to %d", day, int(Advice.size()));
    return Advice[day - 1];
}

// The About dialog's change history, line by line, newest first; its version is the newest entry's.
inline const QString Version = facts::text("version");
inline const QStringList History = facts::texts("history");

// The About dialog's web address is drawn pure blue, as designed, on any background where that
// reaches the contrast that WCAG's AA level asks of text; elsewhere a blue that does.
inline const QColor AddressBlue = QColor::fromString(facts::text("address/designed_colour"));
inline const qreal ReadableContrast = facts::number("address/readable_contrast");

// What the browser is asked to open when the user follows the About dialog's address: the site the
// program is built with, always as a web address.
inline QUrl siteUrl()
{
    return QUrl(facts::text("address/scheme") + QString::fromUtf8(BuildInfo::SiteAddress));
}

// The character heights, in pixels, of the calendar's headings (designed 16) and of the About
// dialog's title (designed 15) on a desktop whose text is 'desktop' pixels high: in proportion to
// the desktop's text where that is larger than designed, rounded, and never smaller than designed.
struct DesktopText
{
    QByteArray name;
    int desktop;
    int heading;
    int title;
};

inline const std::vector<DesktopText> DesktopTexts = [] {
    std::vector<DesktopText> rows;
    for (const QJsonValue row : facts::value("desktop_texts", &QJsonValue::isArray, "a table").toArray()) {
        const QJsonObject fields = row.toObject();
        rows.push_back({fields.value(u"name").toString().toUtf8(), fields.value(u"desktop").toInt(),
                        fields.value(u"heading").toInt(), fields.value(u"title").toInt()});
        if (rows.back().name.isEmpty() || !rows.back().desktop || !rows.back().heading || !rows.back().title)
            qFatal("the expected facts %s have a row of desktop_texts without its name, desktop, heading or title",
                   LUNAR_CALENDAR_FACTS);
    }
    return rows;
}();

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
