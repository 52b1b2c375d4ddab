#include "backup/ConnectionText.h"

#include <QStringList>

namespace {

const QString kHidden = QStringLiteral("***");

bool isPasswordKey(QStringView key)
{
    return key.trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}

// postgresql://user:secret@host/db?password=secret&sslmode=require
QString shownUri(const QString& uri, qsizetype schemeEnd)
{
    const qsizetype authorityStart = schemeEnd + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < uri.size() && uri[authorityEnd] != QLatin1Char('/') &&
           uri[authorityEnd] != QLatin1Char('?'))
        ++authorityEnd;
    QString authority = uri.mid(authorityStart, authorityEnd - authorityStart);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        if (colon >= 0 && colon < at) authority.replace(colon + 1, at - colon - 1, kHidden);
    }
    QString rest = uri.mid(authorityEnd);
    const qsizetype query = rest.indexOf(QLatin1Char('?'));
    if (query >= 0) {
        QStringList parameters = rest.mid(query + 1).split(QLatin1Char('&'));
        for (QString& p : parameters) {
            const qsizetype equals = p.indexOf(QLatin1Char('='));
            if (isPasswordKey(QStringView(p).left(equals < 0 ? p.size() : equals)))
                p = p.left(equals < 0 ? p.size() : equals) + QLatin1Char('=') + kHidden;
        }
        rest = rest.left(query + 1) + parameters.join(QLatin1Char('&'));
    }
    return uri.left(authorityStart) + authority + rest;
}

} // namespace

QString shownConnection(const QString& info)
{
    for (const char* scheme : {"postgresql://", "postgres://"})
        if (info.trimmed().startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) {
            const QString uri = info.trimmed();
            return shownUri(uri, uri.indexOf(QLatin1String("://")));
        }

    // key = value pairs as libpq reads them: blanks around "=", values bare or in single quotes,
    // a backslash escaping the next character in either.
    QString out;
    qsizetype i = 0;
    const qsizetype n = info.size();
    while (i < n) {
        const qsizetype pairStart = i;
        while (i < n && info[i].isSpace())
            ++i;
        if (i == n) break;
        const qsizetype keyStart = i;
        while (i < n && info[i] != QLatin1Char('=') && !info[i].isSpace())
            ++i;
        const QStringView key = QStringView(info).mid(keyStart, i - keyStart);
        while (i < n && info[i].isSpace())
            ++i;
        if (i == n || info[i] != QLatin1Char('=')) return out; // not a pair: nothing more is shown
        ++i;
        while (i < n && info[i].isSpace())
            ++i;
        const qsizetype valueStart = i;
        if (i < n && info[i] == QLatin1Char('\'')) {
            ++i;
            while (i < n && info[i] != QLatin1Char('\''))
                i += info[i] == QLatin1Char('\\') ? 2 : 1;
            if (i >= n) return out; // an unterminated quote: nothing of it is shown
            ++i;
        } else {
            while (i < n && !info[i].isSpace())
                i += info[i] == QLatin1Char('\\') ? 2 : 1;
            i = qMin(i, n);
        }
        if (isPasswordKey(key))
            out += info.mid(pairStart, valueStart - pairStart) + kHidden;
        else
            out += info.mid(pairStart, i - pairStart);
    }
    return out;
}
