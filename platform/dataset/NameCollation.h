#pragma once

#include <QString>
#include <QStringView>

// Portuguese names sort by their letters with accents and case set aside ("ÁLVARO" before "ALVES",
// "ÇAIO" with the C's); names equal that way fall back to their exact characters so the order is
// total. The embedded engine uses this as the collation of name columns.
int compareNames(QStringView a, QStringView b);
// Same comparison on UTF-8 bytes, for the engine's callback.
int compareNamesUtf8(const char* a, int aLength, const char* b, int bLength);
