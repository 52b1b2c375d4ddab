// The backup of a clinic's data folder (10,000 clients, 1,000 photographs, about 1 GB), all its tables
// as one moment, against `cp -r` of the same folder, which takes no snapshot and returns with the copy
// still in memory; `cp -r` followed by syncing the copies to disk is shown beside it.
#include "backup/StoreBackup.h"
#include "bench/RatioReporter.h"
#include "data/DataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <unistd.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    QString source;
    QString destination;
    qint64 bytes = 0;

    Fixture()
    {
        source = dir.filePath(QStringLiteral("dados"));
        destination = dir.filePath(QStringLiteral("backup"));
        AliasConfig alias;
        alias.directory = source;
        createDataStore(alias, QStringLiteral("BENCH"));
        const int clients = benchSmoke() ? 100 : 10000;
        const int photos = benchSmoke() ? 12 : 1000;
        const int photoSize = benchSmoke() ? 64 * 1024 : 1024 * 1024;

        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(QDir(source).filePath(QStringLiteral("Clientes.db"))).constData(),
                     &db);
        for (const char* table : {"ControleAvaliacao.db", "IMAGES.DB"})
            sqlite3_exec(db,
                         QStringLiteral("ATTACH '%1' AS \"%2\"")
                             .arg(QDir(source).filePath(QLatin1String(table)), QLatin1String(table))
                             .toUtf8()
                             .constData(),
                         nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(
            db, "INSERT INTO Clientes (Codigo, Nome, Cidade, Pontos) VALUES (?, ?, 'SÃO PAULO', 0)", -1,
            &insert, nullptr);
        for (int i = 1; i <= clients; ++i) {
            const QByteArray name = QStringLiteral("CLIENTE %1 DA SILVA").arg(i).toUtf8();
            sqlite3_bind_int(insert, 1, i);
            sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_prepare_v2(
            db, "INSERT INTO ControleAvaliacao (CodCliente, CodAvaliacao, Data) VALUES (?, 1, '2024-03-01')",
            -1, &insert, nullptr);
        for (int exam = 1; exam <= (photos + 5) / 6; ++exam) {
            sqlite3_bind_int(insert, 1, exam);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        QByteArray photo(photoSize, Qt::Uninitialized);
        QRandomGenerator(1).fillRange(reinterpret_cast<quint32*>(photo.data()), photoSize / 4);
        sqlite3_prepare_v2(
            db, "INSERT INTO IMAGES (Name, Codigo, Controle, Photo) VALUES ('Perfil Direito', ?, ?, ?)", -1,
            &insert, nullptr);
        for (int i = 0; i < photos; ++i) {
            std::memcpy(photo.data(), &i, sizeof i); // every photograph its own
            sqlite3_bind_int(insert, 1, i / 6 + 1);
            sqlite3_bind_int(insert, 2, i / 6 + 1);
            sqlite3_bind_blob(insert, 3, photo.constData(), int(photo.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        for (const QFileInfo& f : QDir(source).entryInfoList(QDir::Files))
            bytes += f.size();
        // The store written out before anything is timed: otherwise the first copy measured, whichever
        // it is, shares the disk with the store's own writeback.
        ::sync();
    }

    void clearDestination() const { QDir(destination).removeRecursively(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_Backup_Tables(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.clearDestination();
        QDir().mkpath(f.destination);
        state.ResumeTiming();
        storebackup::copyTableFiles(f.source, storebackup::tableFiles(f.source), f.destination);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void copyRecursively(benchmark::State& state, bool sync)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.clearDestination();
        state.ResumeTiming();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), f.source, f.destination}) != 0)
            state.SkipWithError("cp failed");
        if (sync) {
            QStringList files;
            for (const QFileInfo& file : QDir(f.destination).entryInfoList(QDir::Files))
                files << file.filePath();
            QProcess::execute(QStringLiteral("sync"), files);
        }
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_Backup_CpR(benchmark::State& state)
{
    copyRecursively(state, false);
}
void BM_Backup_CpRSync(benchmark::State& state)
{
    copyRecursively(state, true);
}

// Each copy is long: a few runs of it, not as many as a time budget would take.
int runs()
{
    return benchSmoke() ? 1 : 3;
}

std::string named(const char* benchmark)
{
    return std::string(benchmark) + "/iterations:" + std::to_string(runs()) + "/real_time";
}

// Our throughput as a share of each reference's, which is what the goal is set in.
class ThroughputReporter : public RatioReporter
{
public:
    using RatioReporter::RatioReporter;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) m_time[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        RatioReporter::Finalize();
        const double ours = m_time[named("BM_Backup_Tables")];
        for (const char* reference : {"BM_Backup_CpR", "BM_Backup_CpRSync"})
            if (ours > 0 && m_time.count(named(reference)))
                std::printf("throughput BM_Backup_Tables / %s = %.2fx\n", reference,
                            m_time[named(reference)] / ours);
    }

private:
    std::map<std::string, double> m_time;
};

} // namespace

BENCHMARK(BM_Backup_Tables)->Unit(benchmark::kMillisecond)->Iterations(runs())->UseRealTime();
BENCHMARK(BM_Backup_CpR)->Unit(benchmark::kMillisecond)->Iterations(runs())->UseRealTime();
BENCHMARK(BM_Backup_CpRSync)->Unit(benchmark::kMillisecond)->Iterations(runs())->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ThroughputReporter reporter({{named("BM_Backup_Tables"), named("BM_Backup_CpR")},
                                 {named("BM_Backup_Tables"), named("BM_Backup_CpRSync")}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    fixture().clearDestination();
    return 0;
}
