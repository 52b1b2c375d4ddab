// The client picker narrows its list on every keystroke. With 100,000 clients, each keystroke runs
// the name search (every typed word against the start of every word of the name, accents aside) and
// shows the result; the reference is the plain prefix search run by sqlite3 alone on the same table
// file (reading every row of the result), measured in the same run.
#include "data/ClientSearch.h"
#include "data/DataStore.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/MaskEdit.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/Query.h"
#include "registers/ClientSearch.h"
#include "registers/ConsPacientes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

int clientCount()
{
    return qEnvironmentVariableIsSet("APRUMETA_BENCH_SMOKE") ? 300 : 100000;
}

// What the user types, one keystroke at a time ("" is the list of all clients).
const QStringList& keystrokes()
{
    static const QStringList k{QString(), "M", "MA", "MAR", "MARI", "MARIA", "MARIA S"};
    return k;
}

struct Store
{
    QTemporaryDir dir;
    AliasConfig alias;
    std::unique_ptr<Database> db;

    Store()
    {
        alias.engine = AliasConfig::Engine::Sqlite;
        alias.directory = dir.filePath(QStringLiteral("data"));
        createDataStore(alias, QStringLiteral("BENCH"));
        db = openDataStore(alias);
        static const char* first[] = {"MARIA",  "JOSÉ",    "ANA",    "JOÃO",   "ANTÔNIO",  "FRANCISCA",
                                      "CARLOS", "PAULO",   "LUCAS",  "MARCOS", "MARIANA",  "LUIZ",
                                      "PEDRO",  "JULIANA", "MÁRCIA", "RAFAEL", "FERNANDA", "SANDRA",
                                      "BRUNO",  "ALINE",   "CAMILA", "DANIEL", "EDUARDO",  "GABRIEL"};
        static const char* last[] = {"SILVA",    "SANTOS",  "OLIVEIRA",  "SOUZA",    "RODRIGUES",
                                     "FERREIRA", "ALVES",   "PEREIRA",   "LIMA",     "GOMES",
                                     "COSTA",    "RIBEIRO", "MARTINS",   "CARVALHO", "ALMEIDA",
                                     "LOPES",    "SOARES",  "FERNANDES", "VIEIRA",   "BARBOSA"};
        QRandomGenerator rng(42);
        db->transaction([&] {
            QSqlQuery q(db->connection());
            q.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                          .arg(db->quoted("Clientes"), db->quoted("Codigo"), db->quoted("Nome")));
            for (int i = 1; i <= clientCount(); ++i) {
                const QString name = QString::fromUtf8(first[rng.bounded(int(std::size(first)))]) + u' ' +
                                     QString::fromUtf8(last[rng.bounded(int(std::size(last)))]) + u' ' +
                                     QString::fromUtf8(last[rng.bounded(int(std::size(last)))]);
                q.addBindValue(i);
                q.addBindValue(name.left(40));
                q.exec();
            }
        });
    }
    QString clientsFile() const { return QDir(alias.directory).filePath(QStringLiteral("Clientes.db")); }
};

Store& store()
{
    static Store s;
    return s;
}

// The reference: sqlite3 alone, same statement, every row read.
double rawSearchSeconds(const QString& typed)
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(store().clientsFile().toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // The names' own collation lives in our code; the reference sorts with a built-in one.
    sqlite3_prepare_v2(
        handle,
        "SELECT Codigo, Nome FROM Clientes WHERE upper(Nome) LIKE upper(?1) ORDER BY Nome COLLATE NOCASE", -1,
        &stmt, nullptr);
    const QByteArray pattern = (typed + u'%').toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    long long sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sum += sqlite3_column_int(stmt, 0);
        sum += sqlite3_column_bytes(stmt, 1);
    }
    const double s = double(t.nsecsElapsed()) / 1e9;
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return s;
}

double medianRaw(const QString& typed)
{
    std::vector<double> v;
    for (int i = 0; i < 5; ++i)
        v.push_back(rawSearchSeconds(typed));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One keystroke in the picker: the text changes, the search runs, the grid shows the new list.
void BM_PickerKeystroke(benchmark::State& state)
{
    const QString typed = keystrokes()[int(state.range(0))];
    TFrmConsPacientes picker(*store().db);
    picker.show();
    QCoreApplication::processEvents();
    int rows = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // From the text one keystroke shorter (or longer, for the empty text).
        picker.EdNome->setText(typed.isEmpty() ? QStringLiteral("M") : typed.chopped(1));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        picker.EdNome->setText(typed);
        picker.DBGrid1->viewport()->repaint();
        total += double(t.nsecsElapsed()) / 1e9;
        rows = picker.DBGrid1->model()->rowCount();
    }
    const double each = total / double(state.iterations());
    const double raw = medianRaw(typed);
    state.counters["rows"] = rows;
    state.counters["raw_sqlite_ms"] = raw * 1e3;
    state.counters["keystroke_ms"] = each * 1e3;
    state.counters["ratio_vs_raw"] = each / raw;
    state.SetLabel(typed.isEmpty() ? "all clients" : typed.toStdString());
}

// The search alone, without the window.
void BM_SearchOnly(benchmark::State& state)
{
    const QString typed = keystrokes()[int(state.range(0))];
    Query q(*store().db);
    prepareClientSearch(q);
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        runClientSearch(q, typed);
        total += double(t.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(q.recordCount());
    }
    const double each = total / double(state.iterations());
    const double raw = medianRaw(typed);
    state.counters["rows"] = q.recordCount();
    state.counters["raw_sqlite_ms"] = raw * 1e3;
    state.counters["search_ms"] = each * 1e3;
    state.counters["ratio_vs_raw"] = each / raw;
    state.SetLabel(typed.isEmpty() ? "all clients" : typed.toStdString());
}

// The statement alone through our engine layer (our folding and name collation), every row read:
// the part of a keystroke that the storage takes.
void BM_StatementOnly(benchmark::State& state)
{
    const QString typed = keystrokes()[int(state.range(0))];
    Database& db = *store().db;
    int rows = 0;
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const ClientSearch search = clientSearch(db, typed);
        QVariantMap values;
        for (const auto& [name, value] : search.parameters)
            values.insert(QLatin1Char(':') + name, value);
        QSqlQuery q = db.run(search.sql.join(QLatin1Char('\n')), values);
        rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            benchmark::DoNotOptimize(q.value(1));
            ++rows;
        }
        total += double(t.nsecsElapsed()) / 1e9;
    }
    const double each = total / double(state.iterations());
    const double raw = medianRaw(typed);
    state.counters["rows"] = rows;
    state.counters["raw_sqlite_ms"] = raw * 1e3;
    state.counters["statement_ms"] = each * 1e3;
    state.counters["ratio_vs_raw"] = each / raw;
    state.SetLabel(typed.isEmpty() ? "all clients" : typed.toStdString());
}

BENCHMARK(BM_PickerKeystroke)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SearchOnly)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_StatementOnly)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
