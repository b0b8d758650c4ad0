// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

#include <array>
#include <string_view>

// The calendar itself: one piece of advice for work with plants for each day of March 2011,
// day 1 first. Days 4 and 19 are the new moon and the full moon. The texts are UTF-8 and are
// shown exactly as they stand here, trailing blank of day 10 included.
extern const std::array<std::string_view, 31> MarchAdvice;

// Day 'day' (1..31) of March 2011 as a screen reader says it: "вторник, 1 марта 2011".
QString spokenDate(int day);

// What a screen reader says of day 'day' when the user chooses it in the list: its full date,
// then its advice, which names the new moon and the full moon on their days.
QString spokenDay(int day);
