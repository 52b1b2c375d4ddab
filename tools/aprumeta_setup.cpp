// aprumeta-setup: creates and configures an installation's data store.
//
//   aprumeta-setup create --sqlite DIR --evaluator NAME [--complete-existing]
//   aprumeta-setup create --postgresql CONNECTION --evaluator NAME [--complete-existing]
//   aprumeta-setup create ... --demo  also fills the new store with demonstration clients and exams
//   aprumeta-setup evaluator NAME       sets the evaluator name of the settings row
//   aprumeta-setup access-code          reads the ten-character code from standard input
//   aprumeta-setup launch-token TOKEN
//   aprumeta-setup check                opens the store and lists its tables
//   aprumeta-setup backup FOLDER        copies every table of the store into FOLDER
//   aprumeta-setup restore FOLDER [--yes]
//                                       replaces every table of the store with FOLDER's backup, after
//                                       the word RESTAURAR is typed (or --yes); prints where the
//                                       store as it was is kept
//   aprumeta-setup config-path          prints the configuration file; exit status 0 when it names
//                                       the data location, 3 when not yet
//   aprumeta-setup report --exam N --layout ventral|perfil|flexao|funcional (--pdf FILE | --qrp FILE)
//                                       writes an exam's printout without a window
//   aprumeta-setup export-values [--client CODE] [--locale C] FILE.csv
//                                       one row per exam, for spreadsheets (";" and ",", columns
//                                       headed by caption and unit) or, with --locale C, for
//                                       statistics tools ("," and ".", columns headed by name)
//   aprumeta-setup points --view VIEW --list
//                                       the view's anatomical points: identifier and name
//   aprumeta-setup points --view VIEW PICTURE POINTS.json
//                                       the view's boxes and postural angles from points marked on
//                                       the picture, as one JSON object
//   aprumeta-setup analyse --view VIEW [--grid-cm N | --scale-px-per-cm F]
//                          [--marker white|green|orange|blue|auto] PICTURE
//                                       finds the floor, the plumb line, the scale and the markers
//                                       on the picture, assigns them to the view's points and
//                                       prints them with the boxes, as one JSON object
//
// The configuration file is the one the programs use (APRUMETA_CONFIG, or --config FILE).
#include "analysis/AnalyseCommand.h"
#include "backup/ConnectionText.h"
#include "backup/StoreBackup.h"
#include "core/AppError.h"
#include "data/DataStore.h"
#include "data/InstallationSettings.h"
#include "data/Tables.h"
#include "exam/PointsJson.h"
#include "platform/dataset/Database.h"
#include "platform/imaging/PictureFile.h"
#include "platform/report/ReportFile.h"
#include "platform/report/ReportPdf.h"
#include "tools/demo/DemoStore.h"
#include "workspace/ExamRecords.h"
#include "workspace/ExamValuesTable.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Each table's name as it is reached, so a long backup or restore shows where it is.
void tableStarting(const QString& table)
{
    out() << "  " << table << "\n";
    out().flush();
}

void backup(const AliasConfig& alias, const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw AppError(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(folder)));
    if (alias.engine == AliasConfig::Engine::PostgreSql) {
        storebackup::backupServer(alias.connection, aprumetaTables(), folder, tableStarting);
        return;
    }
    // Opening the store first: a data folder missing a table must fail, not give a partial backup.
    openDataStore(alias);
    QStringList names;
    for (const QString& name : storebackup::tableFiles(alias.directory))
        if (!name.startsWith(QLatin1Char('_'))) names << name;
    storebackup::copyTableFiles(alias.directory, names, folder, tableStarting);
}

// Measures a view from points given in pixels, without a window or a data store.
int points(const QCommandLineParser& args)
{
    const QStringList positional = args.positionalArguments();
    const QString view = args.value(QStringLiteral("view"));
    if (view.isEmpty()) throw AppError(QStringLiteral("Indique --view %1.").arg(exam::protocolKeysText()));
    const exam::ViewProtocol* protocol = exam::findProtocol(view);
    if (!protocol || protocol->key != view)
        throw AppError(
            QStringLiteral("Vista desconhecida: \"%1\". Use %2.").arg(view, exam::protocolKeysText()));
    if (args.isSet(QStringLiteral("list"))) {
        for (const exam::Landmark& l : protocol->landmarks)
            out() << l.id << "\t" << l.name << "\n";
        return 0;
    }
    if (positional.size() != 3) throw AppError(QStringLiteral("Indique a FOTO e o arquivo PONTOS.json."));
    QFile file(positional[2]);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Não foi possível ler o arquivo %1.").arg(positional[2]));
    const exam::PostureInput input = exam::readPointsJson(file.readAll());
    exam::checkPostureInput(*protocol, input);
    QString problem;
    const imaging::Picture picture = imaging::readPictureFile(positional[1], &problem);
    if (picture.image.isNull()) throw AppError(problem);
    exam::checkPointsInside(input.points, picture.image.size());
    const exam::PostureResult result = exam::analysePosture(*protocol, input);
    for (const QString& warning : result.warnings)
        QTextStream(stderr) << warning << "\n";
    out() << exam::postureResultJson(result);
    return 0;
}

int run(const QCommandLineParser& args)
{
    const QStringList positional = args.positionalArguments();
    const QString command = positional.value(0);
    InstallationSettings settings(args.isSet(QStringLiteral("config")) ? args.value(QStringLiteral("config"))
                                                                       : InstallationSettings::defaultPath());
    if (command == QLatin1String("create")) {
        AliasConfig alias;
        if (args.isSet(QStringLiteral("sqlite"))) {
            alias.engine = AliasConfig::Engine::Sqlite;
            alias.directory = args.value(QStringLiteral("sqlite"));
        } else if (args.isSet(QStringLiteral("postgresql"))) {
            alias.engine = AliasConfig::Engine::PostgreSql;
            alias.connection = args.value(QStringLiteral("postgresql"));
        } else {
            throw AppError(QStringLiteral("Indique --sqlite PASTA ou --postgresql CONEXÃO."));
        }
        const QString evaluator = args.value(QStringLiteral("evaluator"));
        createDataStore(alias, evaluator, args.isSet(QStringLiteral("complete-existing")));
        if (args.isSet(QStringLiteral("demo"))) {
            const demo::DemoContents made = demo::fillDemoStore(*openDataStore(alias), evaluator);
            out() << "Dados de demonstração gravados: 2 clientes, " << made.exams.size() + 1 << " exames.\n";
        }
        settings.setAlias(alias);
        settings.sync();
        out() << "Banco de dados criado; alias " << kAliasName << " gravado em " << settings.path() << "\n";
        return 0;
    }
    if (command == QLatin1String("evaluator") && positional.size() == 2) {
        auto db = openDataStore(settings);
        setEvaluatorName(*db, positional[1]);
        return 0;
    }
    if (command == QLatin1String("access-code")) {
        QTextStream in(stdin);
        settings.setAccessCode(in.readLine());
        settings.sync();
        return 0;
    }
    if (command == QLatin1String("launch-token") && positional.size() == 2) {
        settings.setLaunchToken(positional[1]);
        settings.sync();
        return 0;
    }
    if (command == QLatin1String("config-path")) {
        out() << settings.path() << "\n";
        return settings.hasAlias() ? 0 : 3;
    }
    if (command == QLatin1String("check")) {
        auto db = openDataStore(settings);
        // A connection string may carry a password, which is never printed.
        const AliasConfig alias = settings.alias();
        out() << "Configuração: " << settings.path() << "\n"
              << "Banco de dados: "
              << (alias.engine == AliasConfig::Engine::PostgreSql ? shownConnection(alias.connection)
                                                                  : db->location())
              << "\n";
        for (const TableDef& t : db->tables()) {
            QSqlQuery q = db->run(QStringLiteral("SELECT count(*) FROM %1").arg(db->quoted(t.name)));
            out() << "  " << t.fileName << ": " << (q.next() ? q.value(0).toLongLong() : 0)
                  << " registro(s)\n";
        }
        out() << "Avaliador: " << evaluatorName(*db) << "\n";
        return 0;
    }
    if (command == QLatin1String("backup") && positional.size() == 2) {
        backup(settings.alias(), positional[1]);
        out() << "Backup realizado com sucesso em " << QDir::toNativeSeparators(positional[1]) << ".\n";
        return 0;
    }
    if (command == QLatin1String("restore") && positional.size() == 2) {
        if (!args.isSet(QStringLiteral("yes"))) {
            out() << "Todos os dados atuais serão substituídos pelos do backup em "
                  << QDir::toNativeSeparators(positional[1]) << ".\nDigite RESTAURAR para confirmar: ";
            out().flush();
            if (QTextStream(stdin).readLine().trimmed() != QLatin1String("RESTAURAR"))
                throw AppError(QStringLiteral("Restauração cancelada; nada foi alterado."));
            out() << "\n";
        }
        const QString kept =
            storebackup::restoreStore(positional[1], settings.alias(), aprumetaTables(), tableStarting);
        out() << "Os dados que havia antes foram guardados em " << QDir::toNativeSeparators(kept) << ".\n"
              << "Backup de " << QDir::toNativeSeparators(positional[1]) << " restaurado.\n";
        return 0;
    }
    if (command == QLatin1String("report")) {
        const QHash<QString, ExamReport> layouts{{QStringLiteral("ventral"), ExamReport::QuickRepVentral},
                                                 {QStringLiteral("perfil"), ExamReport::QuickRepPerfil},
                                                 {QStringLiteral("flexao"), ExamReport::QuickRepFlexao},
                                                 {QStringLiteral("funcional"), ExamReport::QuickRep2}};
        const QString layout = args.value(QStringLiteral("layout"));
        if (!layouts.contains(layout))
            throw AppError(QStringLiteral("Indique --layout ventral, perfil, flexao ou funcional."));
        if (args.value(QStringLiteral("exam")).isEmpty())
            throw AppError(QStringLiteral("Indique --exam NÚMERO."));
        if (args.isSet(QStringLiteral("pdf")) == args.isSet(QStringLiteral("qrp")))
            throw AppError(QStringLiteral("Indique --pdf ARQUIVO ou --qrp ARQUIVO."));
        auto db = openDataStore(settings);
        const Report report = prepareExamReport(
            layouts.value(layout),
            readExamReportData(*db, args.value(QStringLiteral("exam")), settings.webSite()));
        if (args.isSet(QStringLiteral("pdf")))
            report::writeReportPdf(report, args.value(QStringLiteral("pdf")));
        else
            reportfile::save(args.value(QStringLiteral("qrp")), report);
        return 0;
    }
    if (command == QLatin1String("export-values") && positional.size() == 2) {
        const QString locale = args.value(QStringLiteral("locale"));
        if (!locale.isEmpty() && locale != QLatin1String("C") && locale != QLatin1String("pt_BR"))
            throw AppError(QStringLiteral("Use --locale C ou --locale pt_BR."));
        auto db = openDataStore(settings);
        const ExamValuesTable table = readExamValues(*db, args.value(QStringLiteral("client")));
        QSaveFile file(positional[1]);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(toCsv(table, locale == QLatin1String("C") ? CsvStyle::C : CsvStyle::Brazilian)) < 0 ||
            !file.commit())
            throw AppError(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(positional[1]));
        out() << table.rows.size() << " exame(s) gravado(s) em " << positional[1] << "\n";
        return 0;
    }
    if (command == QLatin1String("points")) return points(args);
    if (command == QLatin1String("analyse")) {
        if (positional.size() != 2) throw AppError(QStringLiteral("Indique a FOTO."));
        QString note;
        out() << analysis::analyseCommand(
            {args.value(QStringLiteral("view")), positional[1], args.value(QStringLiteral("grid-cm")),
             args.value(QStringLiteral("scale-px-per-cm")), args.value(QStringLiteral("marker"))},
            &note);
        if (!note.isEmpty()) QTextStream(stderr) << note << "\n";
        return 0;
    }
    throw AppError(QStringLiteral("Comando desconhecido. Use --help."));
}

} // namespace

int main(int argc, char** argv)
{
    // Printouts need fonts, not a screen: the tool never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("aprumeta-setup"));
    QCoreApplication::setApplicationVersion(QStringLiteral(APRUMETA_VERSION));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Cria e configura o banco de dados de uma instalação do Aprumeta.\n\n"
        "Comandos:\n"
        "  create --sqlite PASTA | --postgresql CONEXÃO --evaluator NOME [--complete-existing] [--demo]\n"
        "  evaluator NOME\n"
        "  access-code        (lê o código de dez caracteres da entrada padrão)\n"
        "  launch-token TOKEN\n"
        "  check\n"
        "  backup PASTA       (copia todas as tabelas do banco para a pasta)\n"
        "  restore PASTA [--yes] (substitui todas as tabelas do banco pelas do backup na pasta,\n"
        "                     depois de digitado RESTAURAR, ou com --yes)\n"
        "  config-path        (código de saída 3 quando o alias ainda não está configurado)\n"
        "  report --exam NÚMERO --layout ventral|perfil|flexao|funcional (--pdf ARQUIVO | --qrp ARQUIVO)\n"
        "  export-values [--client CÓDIGO] [--locale C] ARQUIVO.csv\n"
        "  points --view VISTA --list\n"
        "  points --view VISTA FOTO PONTOS.json   (medidas e ângulos da vista a partir dos pontos)\n"
        "  analyse --view VISTA [--grid-cm N | --scale-px-per-cm F] [--marker COR] FOTO\n"
        "                     (solo, prumo, escala e marcadores encontrados na foto, com as medidas)"));
    args.addHelpOption();
    args.addVersionOption();
    args.addPositionalArgument(
        QStringLiteral("comando"),
        QStringLiteral("create, evaluator, access-code, launch-token, check, backup, "
                       "restore, config-path, report, export-values, points ou analyse"));
    args.addOption(
        {QStringLiteral("config"), QStringLiteral("Arquivo de configuração."), QStringLiteral("arquivo")});
    args.addOption({QStringLiteral("sqlite"), QStringLiteral("Pasta de dados (banco embutido)."),
                    QStringLiteral("pasta")});
    args.addOption({QStringLiteral("postgresql"), QStringLiteral("Conexão libpq (\"service=aprumeta\")."),
                    QStringLiteral("conexão")});
    args.addOption({QStringLiteral("evaluator"), QStringLiteral("Nome do avaliador da instalação."),
                    QStringLiteral("nome"), QString()});
    args.addOption({QStringLiteral("complete-existing"),
                    QStringLiteral("Completa um banco existente sem alterar registros.")});
    args.addOption({QStringLiteral("demo"),
                    QStringLiteral("Grava clientes e exames de demonstração num banco ainda sem clientes.")});
    args.addOption(
        {QStringLiteral("exam"), QStringLiteral("Número do exame (Controle)."), QStringLiteral("número")});
    args.addOption({QStringLiteral("layout"),
                    QStringLiteral("Relatório: ventral, perfil, flexao ou funcional."),
                    QStringLiteral("relatório")});
    args.addOption(
        {QStringLiteral("pdf"), QStringLiteral("Grava o relatório em PDF."), QStringLiteral("arquivo")});
    args.addOption({QStringLiteral("client"), QStringLiteral("Só os exames deste cliente (código)."),
                    QStringLiteral("código")});
    args.addOption(
        {QStringLiteral("locale"),
         QStringLiteral(
             "C: vírgula entre campos, ponto decimal e colunas com o nome do campo (padrão: ponto e "
             "vírgula, vírgula decimal e colunas com a legenda e a unidade)."),
         QStringLiteral("locale")});
    args.addOption(
        {QStringLiteral("yes"), QStringLiteral("restore: substitui o banco sem pedir confirmação.")});
    args.addOption({QStringLiteral("qrp"), QStringLiteral("Grava o relatório para o Exportar (.qrp)."),
                    QStringLiteral("arquivo")});
    args.addOption(
        {QStringLiteral("view"),
         QStringLiteral("Vista: ventral, posterior, perfil-direito, perfil-esquerdo, flexao-ventral "
                        "ou flexao-perfil."),
         QStringLiteral("vista")});
    args.addOption({QStringLiteral("list"), QStringLiteral("Lista os pontos da vista.")});
    args.addOption({QStringLiteral("grid-cm"),
                    QStringLiteral("analyse: lado do quadrado do quadriculado, em cm."),
                    QStringLiteral("cm")});
    args.addOption({QStringLiteral("scale-px-per-cm"),
                    QStringLiteral("analyse: escala conhecida, em pixels por cm."), QStringLiteral("px/cm")});
    args.addOption(
        {QStringLiteral("marker"),
         QStringLiteral("analyse: cor dos marcadores: white, green, orange, blue ou auto (padrão: white)."),
         QStringLiteral("cor")});
    args.process(app);
    try {
        return run(args);
    } catch (const AppError& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
}
