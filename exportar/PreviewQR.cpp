// The export tool's preview window (TFPreviewQR): save, print and open an exam.
#include "exportar/PreviewQR.h"

#include "exportar/ExportPack.h"
#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/preview/ReportPreview.h"
#include "platform/report/preview/ReportPrinting.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TFPreviewQR::TFPreviewQR(QWidget* mainForm) : QMainWindow(nullptr), m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("FPreviewQR"));
    setWindowTitle(QStringLiteral("Exportar Laudo "));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ControlBar1 = new QWidget(central);
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    auto* strip = new QHBoxLayout(ControlBar1);
    strip->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setMovable(false);
    TBSave =
        ToolBar1->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Salvar"));
    TBSave->setObjectName(QStringLiteral("TBSave"));
    TBSave->setToolTip(QStringLiteral("Salvar as páginas em PDF ou em imagens"));
    TBPrint = ToolBar1->addAction(reportprint::printerIcon(palette().color(QPalette::WindowText)),
                                  QStringLiteral("Imprimir"));
    TBPrint->setObjectName(QStringLiteral("TBPrint"));
    TBPrint->setToolTip(QStringLiteral("Imprimir"));
    TBExit = ToolBar1->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Sair"));
    TBExit->setObjectName(QStringLiteral("TBExit"));
    TBExit->setToolTip(QStringLiteral("Sair do Exportar"));
    Button1 = new QPushButton(QStringLiteral("Abrir Exame"), ControlBar1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(75, 22);
    Button1->setToolTip(QStringLiteral("Abrir outro laudo salvo (arquivo .qrp)"));
    strip->addWidget(ToolBar1);
    strip->addWidget(Button1);
    strip->addStretch(1);
    column->addWidget(ControlBar1);

    Preview = new ReportPreview(central);
    Preview->setZoom(100);
    column->addWidget(Preview, 1);
    setCentralWidget(central);

    EXQR = new TExportQR(this);
    EXQR->setObjectName(QStringLiteral("EXQR"));
    EXQR->PixelFormat = TPixelFormat::pf32bit;

    connectGuarded(TBSave, &QAction::triggered, this, [this](bool) { TBSaveClick(); });
    connectGuarded(TBPrint, &QAction::triggered, this, [this](bool) { TBPrintClick(); });
    connectGuarded(TBExit, &QAction::triggered, this, [this](bool) { TBExitClick(); });
    connectGuarded(Button1, &QPushButton::clicked, this, [this](bool) { Button1Click(); });
}

void TFPreviewQR::TBSaveClick()
{
    EXQR->SourcePreview = Preview;
    EXQR->Execute();
}

void TFPreviewQR::TBPrintClick()
{
    if (PagePrinter* printer = Preview->pagePrinter()) reportprint::printWithDialog(printer->report(), this);
}

void TFPreviewQR::TBExitClick()
{
    Preview->setPagePrinter(nullptr);
    close();
}

void TFPreviewQR::Button1Click()
{
    Interaction::FileRequest request;
    request.title = QStringLiteral("Abrir Exame");
    request.filters = {QStringLiteral("Arquivos (*.qrp)")};
    const Interaction::FileChoice choice = ui().openFile(request);
    if (choice.path.isEmpty()) return;
    const QString path = QFileInfo(choice.path).absoluteFilePath();
    if (!QFileInfo::exists(path)) {
        ui().message(QStringLiteral("Não foi possivel abrir o arquivo: ") + path);
        return;
    }
    PagePrinter* printer = Preview->pagePrinter();
    if (!printer) return;
    printer->load(path);
    Preview->setPageNumber(1);
    if (printer->title().isEmpty()) printer->setTitle(path);
}

void TFPreviewQR::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (m_mainForm) m_mainForm->close();
}
