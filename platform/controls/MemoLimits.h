#pragma once

#include <QString>

// Limits of a memo's text; 0 means no limit.
struct MemoLimits
{
    int maxLines = 0;
    int maxColumns = 0; // characters per line
    int maxLength = 0;  // characters in all, a line break counting as one

    bool isSet() const { return maxLines > 0 || maxColumns > 0 || maxLength > 0; }
};

struct MemoText
{
    QString text; // lines separated by '\n'
    int cursor = 0;

    bool operator==(const MemoText&) const = default;
};

// What a limited memo holds after an edit turned `before` into `after`:
// - lines beyond the last one allowed are removed;
// - a line longer than allowed is broken at its last blank within the limit (at the limit when it
//   has none), so nothing typed is lost;
// - an edit that adds text and still does not fit is refused: `before` comes back, the caret where
//   it was. Deleting is always accepted, even from a text that was already over the limits.
MemoText limitMemoText(const QString& before, const MemoText& after, const MemoLimits& limits);
