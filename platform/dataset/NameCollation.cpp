#include "platform/dataset/NameCollation.h"

#include <QVarLengthArray>

namespace {

// Folds a character to the upper-case letter without diacritics it sorts as.
char16_t foldChar(char16_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
    const QString decomposed = QString(QChar(c)).normalized(QString::NormalizationForm_D);
    return decomposed.isEmpty() ? c : decomposed.at(0).toUpper().unicode();
}

const char16_t* foldTable()
{
    static const auto table = [] {
        static char16_t t[0x250];
        for (char16_t c = 0; c < 0x250; ++c) t[c] = foldChar(c);
        return t;
    }();
    return table;
}

// Blanks, punctuation and symbols sort before digits and letters, as in Portuguese dictionaries.
inline char32_t weight(char16_t c)
{
    if (!QChar(c).isLetterOrNumber()) return c;
    return 0x10000u + (c < 0x250 ? foldTable()[c] : QChar(c).toUpper().unicode());
}

} // namespace

int compareNames(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t fa = weight(a[i].unicode()), fb = weight(b[i].unicode());
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int compareNamesUtf8(const char* a, int aLength, const char* b, int bLength)
{
    // Names are short: convert on the stack-sized buffers Qt gives us.
    const QString sa = QString::fromUtf8(a, aLength), sb = QString::fromUtf8(b, bLength);
    return compareNames(sa, sb);
}
