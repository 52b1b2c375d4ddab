#include "platform/dataset/NameCollation.h"

#include <QList>
#include <QPair>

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
        for (char16_t c = 0; c < 0x250; ++c)
            t[c] = foldChar(c);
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

namespace {

bool isWordMark(char16_t c)
{
    return c == u'-' || c == u'\'' || c == u'.' || c == u',' || c == u'\\' || c == 0xA0 || c == 0x2019;
}

} // namespace

char16_t foldCharForSearch(char16_t c)
{
    if (c < 0x80) return isWordMark(c) ? u' ' : ((c >= 'a' && c <= 'z') ? char16_t(c - 32) : c);
    if (isWordMark(c)) return u' ';
    if (c < 0x100) return foldTable()[c];
    return QChar(c).toUpper().unicode();
}

QString foldForSearch(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        o[i] = foldCharForSearch(text[i].unicode());
    return out;
}

const QList<QPair<QChar, QChar>>& searchFoldTable()
{
    static const QList<QPair<QChar, QChar>> table = [] {
        QList<QPair<QChar, QChar>> t;
        for (char16_t c = 0x20; c < 0x100; ++c) {
            const bool asciiLetter = (c >= 'a' && c <= 'z');
            if (!asciiLetter && foldCharForSearch(c) != c) t.append({QChar(c), QChar(foldCharForSearch(c))});
        }
        t.append({QChar(char16_t(0x2019)), QChar(u' ')});
        return t;
    }();
    return table;
}
