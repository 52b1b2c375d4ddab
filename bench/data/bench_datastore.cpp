// The data store against the engine used directly: name search, posting a client, opening a photo.
#include "bench/RatioReporter.h"
#include "data/DataStore.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/Query.h"
#include "platform/dataset/SqliteExtensions.h"
#include "platform/dataset/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

const char* kSearchSql = "Select Codigo,Nome From Clientes Where Upper(Nome) Like Upper(?) Order By Nome";

struct Fixture
{
    QTemporaryDir dir;
    AliasConfig alias;
    std::unique_ptr<Database> db;
    int clients = 0;

    Fixture()
    {
        alias.directory = dir.filePath(QStringLiteral("data"));
        createDataStore(alias, QStringLiteral("BENCH"));
        db = openDataStore(alias);
        clients = benchSmoke() ? 500 : 100000;
        static const char* first[] = {"MARIA",  "JOSÉ",  "ANA",    "JOÃO",  "ANTÔNIO", "FRANCISCO",
                                      "CARLOS", "PAULO", "LUCAS",  "LUIZ",  "MÁRCIA",  "SÔNIA",
                                      "ÂNGELA", "CÉLIA", "SILVIA", "SIMONE"};
        static const char* last[] = {"SILVA",    "SANTOS",   "OLIVEIRA", "SOUZA", "RODRIGUES",
                                     "FERREIRA", "ALVES",    "PEREIRA",  "LIMA",  "GOMES",
                                     "RIBEIRO",  "CARVALHO", "ARAÚJO",   "MELO"};
        db->transaction([&] {
            for (int i = 1; i <= clients; ++i) {
                const QString name =
                    QStringLiteral("%1 %2 %3")
                        .arg(QString::fromUtf8(first[i % 16]), QString::fromUtf8(last[(i / 16) % 14]))
                        .arg(i);
                db->run(QStringLiteral("INSERT INTO Clientes (Codigo, Nome) VALUES (:c, :n)"),
                        {{QStringLiteral(":c"), i}, {QStringLiteral(":n"), name}});
            }
            const QByteArray photo(10 * 1024 * 1024, 'j');
            for (int v = 0; v < 6; ++v)
                db->run(
                    QStringLiteral(
                        "INSERT INTO IMAGES (Name, Codigo, Controle, Photo) VALUES (:n, 1, 1, :p)"),
                    {{QStringLiteral(":n"), QStringLiteral("V%1").arg(v)}, {QStringLiteral(":p"), photo}});
        });
    }
    QString file(const char* name) const { return QDir(alias.directory).filePath(QLatin1String(name)); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

sqlite3* openRaw(const QString& path)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    registerSqliteExtensions(raw);
    sqlite3_busy_timeout(raw, 15000);
    // The same page cache as the data store's own connection, so both read from memory alike.
    sqlite3_exec(raw, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
    return raw;
}

// The search a query window runs for a typed prefix, all rows read.
void searchOurs(benchmark::State& state, const char* typed)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        Query q(*f.db);
        q.setSql({QStringLiteral("Select Codigo,Nome"), QStringLiteral("From Clientes"),
                  QStringLiteral("Where Upper(Nome) Like Upper(:VarNome)"), QStringLiteral("Order By Nome")});
        q.setParam(QStringLiteral("VarNome"), QString::fromUtf8(typed) + QLatin1Char('%'));
        q.prepare();
        q.open();
        qint64 sum = 0;
        const Field& codigo = q.fieldByName(QStringLiteral("Codigo"));
        const Field& nome = q.fieldByName(QStringLiteral("Nome"));
        for (int i = 0; i < q.recordCount(); ++i)
            sum += q.valueAt(i, codigo).toInt() + q.valueAt(i, nome).toString().size();
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = q.recordCount();
    }
}

void searchRaw(benchmark::State& state, const char* typed)
{
    Fixture& f = fixture();
    sqlite3* raw = openRaw(f.file("Clientes.db"));
    const QByteArray pattern = QByteArray(typed) + '%';
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, kSearchSql, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        int rows = 0;
        qint64 sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sum += sqlite3_column_int(stmt, 0);
            sum += sqlite3_column_bytes(stmt, 1);
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = rows;
    }
    sqlite3_close(raw);
}

void BM_SearchAll_Ours(benchmark::State& s)
{
    searchOurs(s, "");
}
void BM_SearchAll_RawSqlite(benchmark::State& s)
{
    searchRaw(s, "");
}
void BM_SearchPrefix_Ours(benchmark::State& s)
{
    searchOurs(s, "SI");
}
void BM_SearchPrefix_RawSqlite(benchmark::State& s)
{
    searchRaw(s, "SI");
}

void BM_PostClient_Ours(benchmark::State& state)
{
    Fixture& f = fixture();
    Table t(*f.db, QStringLiteral("Clientes.db"));
    t.open();
    static int code = 10'000'000;
    for (auto _ : state) {
        t.append();
        t.fieldByName(QStringLiteral("Codigo")).setValue(++code);
        t.fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("NOVO CLIENTE"));
        t.fieldByName(QStringLiteral("Pontos")).setValue(0);
        t.post();
    }
}

void BM_PostClient_RawSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    sqlite3* raw = openRaw(f.file("Clientes.db"));
    sqlite3_exec(raw, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    static int code = 20'000'000;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO Clientes (Codigo, Nome, Pontos) VALUES (?, ?, 0) RETURNING _rid",
                           -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, ++code);
        sqlite3_bind_text(stmt, 2, "NOVO CLIENTE", -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
}

// Opening the photographs of an exam: six rows, the current one's 10 MB photo read.
void BM_OpenPhoto_Ours(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        Query q(*f.db);
        q.setSql({QStringLiteral("Select  * From Images"), QStringLiteral("where Codigo like :var1"),
                  QStringLiteral("and Controle Like :var3")});
        q.setParam(QStringLiteral("var1"), QStringLiteral("1"));
        q.setParam(QStringLiteral("var3"), QStringLiteral("1"));
        q.prepare();
        q.open();
        benchmark::DoNotOptimize(q.fieldByName(QStringLiteral("Photo")).asBytes().size());
    }
}

void BM_OpenPhoto_RawSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    sqlite3* raw = openRaw(f.file("IMAGES.DB"));
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT Photo FROM IMAGES WHERE Codigo LIKE '1' AND Controle LIKE '1' LIMIT 1", -1,
                           &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            QByteArray copy(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                            sqlite3_column_bytes(stmt, 0));
            benchmark::DoNotOptimize(copy.size());
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
}

} // namespace

BENCHMARK(BM_SearchAll_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAll_RawSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPrefix_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPrefix_RawSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostClient_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostClient_RawSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPhoto_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPhoto_RawSqlite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_SearchAll_Ours", "BM_SearchAll_RawSqlite"},
                            {"BM_SearchPrefix_Ours", "BM_SearchPrefix_RawSqlite"},
                            {"BM_PostClient_Ours", "BM_PostClient_RawSqlite"},
                            {"BM_OpenPhoto_Ours", "BM_OpenPhoto_RawSqlite"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    fixture().db.reset();
    return 0;
}
