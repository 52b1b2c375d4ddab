#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The arithmetic of the resampling dialog, kept apart from its widgets.
namespace proportions {

// A field's text as a whole number; 0 when it is not one (or does not fit an int).
int wholeNumber(const QString& text);

// num / den rounded to the nearest whole number, an exact half to the even neighbour; den > 0.
qint64 roundHalfEven(qint64 num, qint64 den);

enum class Changed
{
    Width,
    Height,
    Percent
};

// What the fields become after one of them changed, with "Proporcional" checked, for a photo of
// W x H pixels. Unset entries are left as they are. Products are whole numbers formed before the
// division. A photo without width or height has no proportions: nothing is written then.
struct Fields
{
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> percent;
};
Fields follow(Changed changed, int value, int W, int H);

} // namespace proportions
