#include "platform/dataset/SqliteExtensions.h"

#include "core/AppError.h"
#include "platform/dataset/NameCollation.h"

#include <QString>
#include <QVarLengthArray>
#include <sqlite3.h>

namespace {

void upperFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = (static_cast<unsigned char>(text[i]) < 0x80);
    if (ascii) {
        char* out = static_cast<char*>(sqlite3_malloc(length + 1));
        if (!out) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        for (int i = 0; i < length; ++i)
            out[i] = (text[i] >= 'a' && text[i] <= 'z') ? char(text[i] - 32) : text[i];
        out[length] = 0;
        sqlite3_result_text(ctx, out, length, sqlite3_free);
        return;
    }
    const QByteArray upper = QString::fromUtf8(text, length).toUpper().toUtf8();
    sqlite3_result_text(ctx, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
}

// The name search's folding (see foldForSearch), on every row of a search: names are read in UTF-8
// and folded there, and a name that folds to itself (most are stored in capitals) is handed back as
// it is, without a copy.
void foldFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    // Folding never lengthens a character of one or two bytes.
    QVarLengthArray<char, 128> out(length);
    int o = 0;
    bool changed = false;
    for (int i = 0; i < length;) {
        const unsigned char b = text[i];
        char16_t c = 0;
        int bytes = 0;
        if (b < 0x80) {
            c = b;
            bytes = 1;
        } else if (b >= 0xC2 && b <= 0xDF && i + 1 < length && (text[i + 1] & 0xC0) == 0x80) {
            c = char16_t(((b & 0x1F) << 6) | (text[i + 1] & 0x3F));
            bytes = 2;
        }
        const char16_t f = bytes ? foldCharForSearch(c) : 0;
        if (!bytes || f >= 0x800) {
            // Rare: a character of three or four bytes, or one that folds to one of three.
            const QByteArray folded =
                foldForSearch(QString::fromUtf8(reinterpret_cast<const char*>(text), length)).toUtf8();
            sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
            return;
        }
        changed = changed || f != c;
        if (f < 0x80) {
            out[o++] = char(f);
        } else {
            out[o++] = char(0xC0 | (f >> 6));
            out[o++] = char(0x80 | (f & 0x3F));
        }
        i += bytes;
    }
    if (!changed) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    sqlite3_result_text(ctx, out.constData(), o, SQLITE_TRANSIENT);
}

int namesCollation(void*, int aLength, const void* a, int bLength, const void* b)
{
    return compareNamesUtf8(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

} // namespace

void registerSqliteExtensions(sqlite3* db)
{
    // Without them names would sort and search by bytes, silently: a failure stops the opening.
    const auto check = [db](int rc, const char* name) {
        if (rc != SQLITE_OK)
            throw AppError(
                QStringLiteral("Não foi possível preparar a tabela: %1 não pôde ser registrada (%2).")
                    .arg(QString::fromUtf8(name), QString::fromUtf8(sqlite3_errmsg(db))));
    };
    check(sqlite3_create_function_v2(db, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                     upperFunction, nullptr, nullptr, nullptr),
          "upper");
    check(sqlite3_create_function_v2(db, kSearchFoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                     foldFunction, nullptr, nullptr, nullptr),
          kSearchFoldFunction);
    check(sqlite3_create_collation_v2(db, kNamesCollation, SQLITE_UTF8, nullptr, namesCollation, nullptr),
          kNamesCollation);
}
