#pragma once

#include <QString>
#include <QStringView>

// Portuguese names sort by their letters with accents and case set aside ("ÁLVARO" before "ALVES",
// "ÇAIO" with the C's); names equal that way fall back to their exact characters so the order is
// total. The embedded engine uses this as the collation of name columns.
int compareNames(QStringView a, QStringView b);
// Same comparison on UTF-8 bytes, for the engine's callback.
int compareNamesUtf8(const char* a, int aLength, const char* b, int bLength);

// A name as the name search compares it: letters in upper case without their accents ("José" reads
// "JOSE"), and the marks that join or split the words of a name (hyphen, apostrophe, full stop,
// comma, backslash) read as blanks, so every word of "ANA-MARIA D'ÁVILA" can be found by its start.
// Letters beyond Latin-1 are only upper-cased: the server side folds the same characters.
QString foldForSearch(QStringView text);
// The same for one character.
char16_t foldCharForSearch(char16_t c);
// The characters that foldForSearch() changes other than by upper-casing ASCII letters, each with
// what it becomes: for engines that fold with a translation table.
const QList<QPair<QChar, QChar>>& searchFoldTable();
