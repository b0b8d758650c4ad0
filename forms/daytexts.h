#pragma once

#include <QString>

#include <array>
#include <string_view>

// The calendar itself: one piece of advice for work with plants for each day of March 2011,
// day 1 first. Days 4 and 19 are the new moon and the full moon. The texts are UTF-8 and are
// shown exactly as they stand here, trailing blank of day 10 included.
extern const std::array<std::string_view, 31> MarchAdvice;

// How a screen reader names day 'day' (1..31) of March 2011: its full date, and the moon phase
// on the days of the new moon and the full moon.
QString spokenDate(int day);
