#include "tools/screenshots/Shots.h"

#include "app/Help.h"
#include "app/Sobre.h"
#include "app/Unittestecadastro.h"
#include "app/frmAdmin.h"
#include "backup/FrmBackup.h"
#include "backup/Principal.h"
#include "editor/CalibrationDialog.h"
#include "editor/ResizeDialog.h"
#include "exportar/Exportar.h"
#include "exportar/LaunchToken.h"
#include "exportar/Main.h"
#include "exportar/PreviewQR.h"
#include "exportar/Prgrs.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/MaskEdit.h"
#include "platform/dataset/Query.h"
#include "platform/dataset/Table.h"
#include "platform/imageview/PreviewDialog.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/preview/PreviewWindow.h"
#include "registers/CadPacientes.h"
#include "registers/CadTipos.h"
#include "registers/ConsClientes.h"
#include "registers/ConsPacientes.h"
#include "tools/screenshots/SampleInstallation.h"
#include "workspace/DetectionSettingsDialog.h"
#include "workspace/ExamComparisonWindow.h"
#include "workspace/ExamRecords.h"
#include "workspace/FrmAvaliadorArticular.h"
#include "workspace/JpegQualityDialog.h"
#include "workspace/MeasurementErrorsDialog.h"
#include "workspace/PanelAvaliacao.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>

namespace {

using Window = std::shared_ptr<QWidget>;
using Sample = SampleInstallation;

// A window that needs nothing but its constructor's arguments, shown.
template <typename W, typename... Args> Window window(Args&&... args)
{
    return shown(std::make_shared<W>(std::forward<Args>(args)...));
}

// The client query of the register after a search for every name.
void searchAll(TFrmConsClientes& query)
{
    query.EdNome->clear();
    query.BtConsultar->click();
}

// The register on a client picked for a change: its fields and contacts filled in.
Window clientRegister(Sample& s)
{
    auto window = shown(std::make_shared<TFrmCadPacientes>(s.db()));
    s.user().onModal([](QDialog& d) {
        auto& query = dynamic_cast<TFrmConsClientes&>(d);
        query.show();
        searchAll(query);
        const int row = rowShowing(query.DBGrid1, SampleInstallation::kClient);
        if (row < 0) return int(QDialog::Rejected);
        query.DBGrid1->setCurrentIndex(query.DBGrid1->model()->index(row, 0));
        Q_EMIT query.DBGrid1->dblClick();
        return query.result();
    });
    window->BtAlterar->click();
    return window;
}

Window clientQuery(Sample& s)
{
    auto window = shown(std::make_shared<TFrmConsClientes>(s.db()));
    searchAll(*window);
    return window;
}

// The workspace on the sample exam, its ventral photograph in the editor.
std::shared_ptr<TAvaliadorArticular> workspace(Sample& s)
{
    auto window = std::make_shared<TAvaliadorArticular>(s.db());
    scriptClientPick(s.user(), SampleInstallation::kClient);
    shown(window);
    clickRow(window->DBGrid2, rowShowing(window->DBGrid2, QStringLiteral("Face Ventral")));
    return window;
}

// The evaluation panel on one view, in a workspace the size of a clinic laptop's screen.
std::shared_ptr<TAvaliadorArticular> panel(Sample& s, const QString& view)
{
    auto window = workspace(s);
    window->PanelAvaliacao1->openOnView(view);
    return window;
}

Window printConfiguration(Sample& s)
{
    auto window = workspace(s);
    window->Imprimir1->trigger();
    return window;
}

// The evaluation panel on the sample exam's ventral view, evaluated: its boxes and its report.
Window evaluatedVentral(Sample& s)
{
    auto window = panel(s, QStringLiteral("Face Ventral"));
    window->Query3->fieldByName(QStringLiteral("Glabela")).setValue(0.8);
    window->PanelAvaliacao1->ruleButtons[2]->click();
    settle();
    return window;
}

// The main program's preview of the sample exam's ventral printout.
Window printPreview(Sample& s)
{
    struct Preview
    {
        PagePrinter pages;
        PreviewWindow window{&pages};
    };
    auto preview = std::make_shared<Preview>();
    preview->pages.setReport(prepareExamReport(ExamReport::QuickRepVentral,
                                               readExamReportData(s.db(), s.exam(), s.settings().webSite())));
    return shown(Window(preview, &preview->window));
}

// The two evaluated exams of the sample client, compared on the ventral view.
Window comparison(Sample& s)
{
    Database& db = s.db();
    Table exams(db, QStringLiteral("ControleAvaliacao.db"));
    exams.open();
    exams.locate(QStringLiteral("Controle"), s.exam().toInt());
    const QVariant client = exams.fieldByName(QStringLiteral("CodCliente")).value();

    ExamReportData person;
    person.name = SampleInstallation::kClient;
    auto window = std::make_shared<ExamComparisonWindow>(db, person, clientExams(db, client.toString()));
    window->Views->setCurrentIndex(2);
    return shown(window);
}

Window adjustments(Sample& s, PreviewDialog::Pages pages)
{
    auto dialog = std::make_shared<PreviewDialog>(pages, s.photograph(), QList<QPolygonF>{});
    dialog->refreshPreview();
    return shown(dialog);
}

// The windows that change settings hold them while they are shown.
InstallationSettings& editableSettings(const Sample& s)
{
    static InstallationSettings settings(s.settings().path());
    return settings;
}

Window administration(Sample& s)
{
    s.user().answerInput(SampleInstallation::kAccessCode);
    return shown(std::make_shared<TfrmAdm>(s.db(), s.settings()));
}

Window resizeWindow(Sample& s)
{
    auto dialog = std::make_shared<TfResize>();
    dialog->setPhotoSize(s.photograph().width(), s.photograph().height());
    return shown(dialog);
}

Window help(Sample& s)
{
    setHelpLocation(s.settings().helpLocation());
    showHelpTopic(200);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("HelpViewer")) return shown(Window(w));
    return nullptr;
}

// The export tool as the main program starts it, with `report` chosen in its first dialog (none:
// cancelled). The parts live as long as the window.
std::shared_ptr<ExportarParts> exportTool(Sample& s, const QString& report)
{
    if (!report.isEmpty()) s.user().answerFile({report, 0});
    std::shared_ptr<ExportarParts> parts = startExportar({QStringLiteral("Exportar"), launchToken()});
    if (!parts) return nullptr;
    parts->MainForm->show();
    settle();
    return parts;
}

Window exportMain(Sample& s)
{
    auto parts = exportTool(s, {});
    return parts ? Window(parts, parts->MainForm.get()) : nullptr;
}

// The tool's preview fills the screen; it is pictured at the workspace's size.
Window exportPreview(Sample& s)
{
    auto parts = exportTool(s, s.reportPath());
    if (!parts || !parts->FPreviewQR) return nullptr;
    return shown(Window(parts, parts->FPreviewQR.data()), QSize(1280, 800));
}

Window exportProgress(Sample&)
{
    auto window = std::make_shared<TFPrgrs>();
    window->setWindowTitle(QStringLiteral("Exportando..."));
    window->Accion->setText(QStringLiteral("Página... 2 de3"));
    window->PB->setRange(0, 2);
    window->PB->setValue(1);
    return shown(window);
}

} // namespace

namespace {
bool g_desktopShots = false;
}

void setDesktopShots(bool onDesktop)
{
    g_desktopShots = onDesktop;
}
bool desktopShots()
{
    return g_desktopShots;
}

const std::vector<Shot>& shots()
{
    static const std::vector<Shot> table = {
        // The main program.
        {"principal", [](Sample& s) { return window<TForm2>(s.db(), s.settings()); }},
        {"cadastro-clientes", clientRegister},
        {"consulta-clientes", clientQuery},
        {"escolha-cliente", [](Sample& s) { return window<TFrmConsPacientes>(s.db()); }},
        {"tipos-contato", [](Sample& s) { return window<TFrmCadTipos>(s.db()); }},
        {"avaliador", [](Sample& s) -> Window { return workspace(s); }},
        {"painel-ventral", evaluatedVentral},
        {"painel-perfil", [](Sample& s) { return panel(s, QStringLiteral("Perfil Direito")); }},
        {"avaliador-imprimir", printConfiguration},
        {"comparar-exames", comparison},
        {"relatorio", printPreview},
        {"redimensionar", resizeWindow},
        {"calibrar", [](Sample&) { return window<CalibrationDialog>(); }},
        {"ajustes-cor", [](Sample& s) { return adjustments(s, PreviewDialog::Pages::Color); }},
        {"ajustes-efeitos", [](Sample& s) { return adjustments(s, PreviewDialog::Pages::Effects); }},
        {"qualidade-jpeg", [](Sample&) { return window<JpegQualityDialog>(90); }},
        {"erros-medida", [](Sample& s) { return window<MeasurementErrorsDialog>(editableSettings(s)); }},
        {"ajustes-deteccao", [](Sample& s) { return window<DetectionSettingsDialog>(editableSettings(s)); }},
        {"backup", [](Sample& s) { return window<TFrmPrincipal>(s.settings()); }},
        {"backup-copia", [](Sample& s) { return window<TFrmBackup>(s.settings().alias()); }},
        {"sobre", [](Sample& s) { return window<TFrmSobre>(s.settings()); }},
        {"administracao", administration},
        {"ajuda", help},
        // The export tool.
        {"exportar", exportMain},
        {"exportar-visualizacao", exportPreview},
        {"exportar-progresso", exportProgress},
    };
    return table;
}
