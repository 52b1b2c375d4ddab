/*
 * Fits an edited text to the limits in a fixed order: surplus lines are cut, long lines are
 * broken, and only then are the line count and length judged, since breaking can add lines. The
 * caret is carried through each step.
 */
#include "platform/controls/MemoLimits.h"

#include <QList>

namespace {

// Breaks every line longer than `columns`; `cursor` follows the characters it stood between.
MemoText breakLongLines(const MemoText& in, int columns)
{
    const QString& text = in.text;
    QString out;
    out.reserve(text.size() + text.size() / qMax(columns, 1) + 1);
    // -1 means not placed yet. copy() claims the caret only inside its half-open range, so a caret
    // on a replaced blank or a line break is placed separately, and one at the very end after the
    // loop.
    int cursor = -1;
    auto copy = [&](int from, int count) {
        if (cursor < 0 && in.cursor >= from && in.cursor < from + count)
            cursor = int(out.size()) + in.cursor - from;
        out += QStringView(text).mid(from, count);
    };
    int lineStart = 0;
    while (lineStart <= text.size()) {
        int lineEnd = int(text.indexOf(QLatin1Char('\n'), lineStart));
        if (lineEnd < 0) lineEnd = int(text.size());
        int start = lineStart;
        while (lineEnd - start > columns) {
            // The last blank that leaves at most `columns` characters before it.
            int blank = -1;
            // With 5 columns, "abc defgh" breaks at index 3 into "abc" and "defgh". Index start +
            // columns is included because a blank there leaves a full line; start is excluded, so
            // a leading blank makes no empty line.
            for (int i = start + columns; i > start; --i)
                if (text[i] == QLatin1Char(' ')) {
                    blank = i;
                    break;
                }
            if (blank > 0) {
                copy(start, blank - start);
                if (cursor < 0 && in.cursor == blank) cursor = int(out.size());
                out += QLatin1Char('\n'); // the blank becomes the break
                start = blank + 1;
            } else {
                copy(start, columns);
                out += QLatin1Char('\n');
                start += columns;
            }
        }
        copy(start, lineEnd - start);
        if (lineEnd < text.size()) {
            if (cursor < 0 && in.cursor == lineEnd) cursor = int(out.size());
            out += QLatin1Char('\n');
        }
        lineStart = lineEnd + 1;
    }
    if (cursor < 0) cursor = int(out.size());
    return {out, cursor};
}

} // namespace

MemoText limitMemoText(const QString& before, const MemoText& after, const MemoLimits& limits)
{
    MemoText result = after;
    if (limits.maxLines > 0) {
        // Lines beyond the last allowed one go, as after a paste of several lines.
        int breaks = 0;
        for (int i = 0; i < result.text.size(); ++i) {
            // With maxLines 2, "a\nb\nc" is cut at its second break, leaving "a\nb".
            if (result.text[i] != QLatin1Char('\n') || ++breaks < limits.maxLines) continue;
            result.text.truncate(i);
            result.cursor = qMin(result.cursor, i);
            break;
        }
    }
    if (limits.maxColumns > 0) result = breakLongLines(result, limits.maxColumns);

    const bool tooManyLines = limits.maxLines > 0 && result.text.count(QLatin1Char('\n')) >= limits.maxLines;
    const bool tooLong = limits.maxLength > 0 && result.text.size() > limits.maxLength;
    // Sizes are compared on the raw edit, because breaks added by wrapping would make a deletion
    // look like growth.
    if ((tooManyLines || tooLong) && after.text.size() > before.size()) {
        const int added = int(after.text.size() - before.size());
        return {before, qBound(0, after.cursor - added, int(before.size()))};
    }
    return result;
}
