#pragma once

// What the backup tests share: a store filled with every kind of row, and the stores and table files
// read back in a form that compares across engines.
#include "backup/StoreBackup.h"
#include "core/AppError.h"
#include "data/DataStore.h"
#include "data/Tables.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/SqliteExtensions.h"
#include "tests/data/StoreFixture.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QRandomGenerator>
#include <QtTest>
#include <sqlite3.h>

namespace backupfixture {

using Rows = QList<QVariantList>;
using Dump = QMap<QString, Rows>; // table name → rows in row identity order

// A value as either engine gives it back: integers, reals, ISO dates, texts, blobs as size and digest.
inline QVariant comparable(FieldType type, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return v.toLongLong();
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Date:
        return v.metaType().id() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    case FieldType::Blob: {
        const QByteArray bytes = v.toByteArray();
        return QStringLiteral("blob %1 %2")
            .arg(bytes.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    }
    default:
        return v.toString();
    }
}

// Every row of every table of the store, the row identity first.
inline Dump storeRows(const AliasConfig& alias)
{
    auto db = openDataStore(alias);
    Dump dump;
    for (const TableDef& t : aprumetaTables()) {
        QStringList columns;
        QList<FieldType> types;
        if (t.hasHiddenRowId()) {
            columns << db->quoted(kRowIdField);
            types << FieldType::Integer;
        }
        for (const FieldDef& f : t.fields) {
            columns << db->quoted(f.name);
            types << f.type;
        }
        auto rows = db->select(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(columns.join(QStringLiteral(", ")), db->quoted(t.name), db->quoted(t.rowIdField())));
        Rows& out = dump[t.name];
        while (rows->next()) {
            QVariantList row;
            for (int c = 0; c < columns.size(); ++c)
                row << comparable(types[c], rows->value(c));
            out << row;
        }
    }
    return dump;
}

inline QString describe(const QVariantList& row)
{
    QStringList parts;
    for (const QVariant& v : row)
        parts << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
    return parts.join(QStringLiteral(" | ")).left(300);
}

// The first difference between two dumps, empty when they are equal.
inline QString difference(const Dump& expected, const Dump& actual)
{
    if (expected.keys() != actual.keys())
        return QStringLiteral("tables %1 against %2")
            .arg(expected.keys().join(QLatin1Char(',')), actual.keys().join(QLatin1Char(',')));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const Rows& a = it.value();
        const Rows& b = actual.value(it.key());
        for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                return QStringLiteral("%1 row %2: expected [%3], got [%4]")
                    .arg(it.key())
                    .arg(i)
                    .arg(i < a.size() ? describe(a[i]) : QStringLiteral("none"),
                         i < b.size() ? describe(b[i]) : QStringLiteral("none"));
    }
    return {};
}

// One table file read straight through SQLite: its schema and the rows of each of its tables.
inline Dump fileContents(const QString& path)
{
    sqlite3* db = nullptr;
    Dump dump;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        dump[QStringLiteral("error")] << QVariantList{QStringLiteral("cannot open")};
        return dump;
    }
    registerSqliteExtensions(db);
    auto rows = [&](const QString& sql) {
        Rows out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
            out << QVariantList{QString::fromUtf8(sqlite3_errmsg(db))};
            return out;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    row << qlonglong(sqlite3_column_int64(s, c));
                    break;
                case SQLITE_FLOAT:
                    row << sqlite3_column_double(s, c);
                    break;
                case SQLITE_BLOB:
                    row << comparable(FieldType::Blob,
                                      QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)),
                                                 sqlite3_column_bytes(s, c)));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                default:
                    row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
                }
            }
            out << row;
        }
        sqlite3_finalize(s);
        return out;
    };
    dump[QStringLiteral("sqlite_master")] =
        rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    for (const QVariantList& entry : dump[QStringLiteral("sqlite_master")])
        if (entry.value(0) == QStringLiteral("table"))
            dump[entry.value(1).toString()] = rows(
                QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(entry.value(1).toString()));
    sqlite3_close(db);
    return dump;
}

inline void sqliteExec(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    registerSqliteExtensions(db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString why = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) QTest::qFail(qPrintable(why), __FILE__, __LINE__);
}

inline QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

inline void insertRow(Database& db, const QString& table, const QVariantMap& values)
{
    QStringList columns, marks;
    QVariantMap bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value().isNull()) continue;
        columns << db.quoted(it.key());
        marks << QStringLiteral(":v%1").arg(marks.size());
        bound.insert(marks.last(), it.value());
    }
    db.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(db.quoted(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
           bound, table);
}

// Fills a new store with every kind of row: clients with accented names and empty fields, contacts,
// evaluators, exams with six photographs and their values, counters. `exams` exams are created, then
// the last `deletedExams` of them deleted with their photographs and values, so the exam counter
// stands above the highest number left. `photoSize` is the size of each photograph.
inline void fillStore(Database& db, const QString& prefix, int exams, int deletedExams,
                      int photoSize = 16 * 1024)
{
    const quint32 seed = qHash(prefix);
    db.transaction([&] {
        const QStringList names{QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("ÂNGELA MÁRCIA"),
                                QStringLiteral("JOÃO O'BRIEN"), QStringLiteral("ANA \"ANINHA\" SOUZA")};
        const int clients = 24;
        for (int i = 1; i <= clients; ++i)
            insertRow(
                db, QStringLiteral("Clientes"),
                {{QStringLiteral("Codigo"), i},
                 {QStringLiteral("Nome"), QStringLiteral("%1 %2 %3").arg(prefix, names[i % 4]).arg(i)},
                 {QStringLiteral("Sexo"), i % 2 ? QStringLiteral("Masculino") : QStringLiteral("Feminino")},
                 {QStringLiteral("Idade"), 20.5 + i},
                 {QStringLiteral("Endereco"),
                  i % 3 ? QVariant(QStringLiteral("RUA %1, Nº 10").arg(i)) : QVariant()},
                 {QStringLiteral("CEP"), QStringLiteral("01234-%1").arg(i, 3, 10, QLatin1Char('0'))},
                 {QStringLiteral("Pontos"), i * 3},
                 {QStringLiteral("DtNascimento"), QStringLiteral("19%1").arg(50 + i)}});
        for (int i = 1; i <= 8; ++i)
            for (int tipo : {1, 2})
                insertRow(db, QStringLiteral("Contatos"),
                          {{QStringLiteral("CodCliente"), i},
                           {QStringLiteral("CodTipo"), tipo},
                           {QStringLiteral("Contato"),
                            QStringLiteral("%1 contato %2-%3").arg(prefix).arg(i).arg(tipo)}});
        for (const QString& tipo : {QStringLiteral("Telefone"), QStringLiteral("E-mail")})
            insertRow(db, QStringLiteral("Tipos"), {{QStringLiteral("Tipo"), tipo}});
        insertRow(db, QStringLiteral("Avaliador"),
                  {{QStringLiteral("Avaliador"), QString(prefix + QStringLiteral(" AVALIADOR"))},
                   {QStringLiteral("Data"), QDate(2023, 4, 5)},
                   {QStringLiteral("Comisao"), 10}});
        db.run(QStringLiteral("UPDATE %1 SET %2 = %3")
                   .arg(db.quoted(QStringLiteral("Controle")), db.quoted(QStringLiteral("Cliente")))
                   .arg(clients));
        for (int exam = 1; exam <= exams; ++exam) {
            const int client = (exam + 1) / 2;
            const QDate day = QDate(2024, 1, 10).addDays(exam);
            insertRow(db, QStringLiteral("ControleAvaliacao"),
                      {{QStringLiteral("CodCliente"), client},
                       {QStringLiteral("CodAvaliacao"), 1},
                       {QStringLiteral("Data"), day}});
            QSqlQuery last = db.run(QStringLiteral("SELECT max(%1) FROM %2")
                                        .arg(db.quoted(QStringLiteral("Controle")),
                                             db.quoted(QStringLiteral("ControleAvaliacao"))));
            last.next();
            const int number = last.value(0).toInt();
            for (int v = 0; v < viewNames().size(); ++v)
                insertRow(db, QStringLiteral("IMAGES"),
                          {{QStringLiteral("Name"), viewNames()[v]},
                           {QStringLiteral("Codigo"), client},
                           {QStringLiteral("Nome"), QString(prefix + QStringLiteral(" CLIENTE"))},
                           {QStringLiteral("Controle"), number},
                           {QStringLiteral("Data"), day},
                           {QStringLiteral("NumeroAvaliacao"), QString::number(number)},
                           {QStringLiteral("Zoom"), QStringLiteral("100")},
                           {QStringLiteral("Escala"), QStringLiteral("0,0254")},
                           {QStringLiteral("Photo"), randomBytes(photoSize, seed + quint32(exam * 10 + v))},
                           // Points on some photographs only, as a clinic marks them.
                           {QLatin1String(kPointsColumn),
                            v % 2 ? QVariant()
                                  : QVariant(QStringLiteral("{\"points\":{\"Glabela\":[%1.5,620.25]}}")
                                                 .arg(1000 + exam))}});
            insertRow(
                db, QStringLiteral("FaceVentral"),
                {{QStringLiteral("CodCliente"), client},
                 {QStringLiteral("Controle"), number},
                 {QStringLiteral("Avaliador"), prefix},
                 {QStringLiteral("NumeroAvaliacao"), number},
                 {QStringLiteral("FotoPerfilDireito"), randomBytes(4096, seed + quint32(exam))},
                 {QStringLiteral("FotoVentral"), randomBytes(8192, seed + quint32(exam + 100))},
                 {QStringLiteral("ApicePosteriorPrumo"), 1.25 * exam},
                 {QStringLiteral("AcromioDireito"), -0.1 * exam},
                 {QStringLiteral("ResultadoPerfil"), QStringLiteral("Ombros\r\nprotraídos %1").arg(exam)}});
        }
        for (int exam = exams - deletedExams + 1; exam <= exams; ++exam)
            for (const char* table : {"ControleAvaliacao", "IMAGES", "FaceVentral"})
                db.run(QStringLiteral("DELETE FROM %1 WHERE %2 = %3")
                           .arg(db.quoted(QLatin1String(table)), db.quoted(QStringLiteral("Controle")))
                           .arg(exam));
        db.run(QStringLiteral("UPDATE %1 SET %2 = %3")
                   .arg(db.quoted(QStringLiteral("Contador")), db.quoted(QStringLiteral("ContadorFoto")))
                   .arg(exams));
    });
}

// Copies every table file of an embedded store the way the backup window does.
inline void backupFolder(const QString& source, const QString& destination)
{
    QDir().mkpath(destination);
    QStringList names;
    for (const QString& name : storebackup::tableFiles(source))
        if (!name.startsWith(QLatin1Char('_'))) names << name;
    storebackup::copyTableFiles(source, names, destination);
}

// A store's backup by its engine's way.
inline void backupStore(const TestStore& store, const QString& destination)
{
    if (store.alias.engine == AliasConfig::Engine::Sqlite)
        backupFolder(store.directory(), destination);
    else
        storebackup::backupServer(store.alias.connection, aprumetaTables(), destination);
}

inline AliasConfig sqliteAlias(const QString& directory)
{
    AliasConfig alias;
    alias.directory = directory;
    return alias;
}

// The hidden files of a folder (leftovers of copies), sorted.
inline QStringList hiddenEntries(const QString& folder)
{
    QStringList hidden;
    for (const QString& name : QDir(folder).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name))
        if (name.startsWith(QLatin1Char('.'))) hidden << name;
    return hidden;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

inline QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

} // namespace backupfixture
