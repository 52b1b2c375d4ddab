#include "platform/dataset/SqliteExtensions.h"

#include "platform/dataset/NameCollation.h"

#include <QString>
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
    for (int i = 0; i < length && ascii; ++i) ascii = (static_cast<unsigned char>(text[i]) < 0x80);
    if (ascii) {
        char* out = static_cast<char*>(sqlite3_malloc(length + 1));
        if (!out) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        for (int i = 0; i < length; ++i) out[i] = (text[i] >= 'a' && text[i] <= 'z') ? char(text[i] - 32) : text[i];
        out[length] = 0;
        sqlite3_result_text(ctx, out, length, sqlite3_free);
        return;
    }
    const QByteArray upper = QString::fromUtf8(text, length).toUpper().toUtf8();
    sqlite3_result_text(ctx, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
}

// The name search's folding (see foldForSearch). Names are mostly ASCII: those are folded byte by
// byte without leaving UTF-8.
void foldFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    char* out = static_cast<char*>(sqlite3_malloc(length + 1));
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            sqlite3_free(out);
            const QByteArray folded = foldForSearch(QString::fromUtf8(text, length)).toUtf8();
            sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
            return;
        }
        if (c >= 'a' && c <= 'z')
            out[i] = char(c - 32);
        else if (c == '-' || c == '\'' || c == '.' || c == ',' || c == '\\')
            out[i] = ' ';
        else
            out[i] = c;
    }
    out[length] = 0;
    sqlite3_result_text(ctx, out, length, sqlite3_free);
}

int namesCollation(void*, int aLength, const void* a, int bLength, const void* b)
{
    return compareNamesUtf8(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

} // namespace

void registerSqliteExtensions(sqlite3* db)
{
    sqlite3_create_function_v2(db, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, upperFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, kSearchFoldFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               foldFunction, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(db, kNamesCollation, SQLITE_UTF8, nullptr, namesCollation, nullptr);
}
