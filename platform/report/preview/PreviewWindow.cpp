#include "platform/report/preview/PreviewWindow.h"

#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/preview/ReportPreview.h"
#include "platform/report/preview/ReportPrinting.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kReportFilter = QStringLiteral("Relatório (*.qrp)");

// An icon that shows a short text, for actions the style has no picture for.
QIcon textIcon(const QString& text)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return QIcon(pm);
}

} // namespace

PreviewWindow::PreviewWindow(PagePrinter* printer, QWidget* parent)
    : QDialog(parent), m_printer(printer), m_preview(new ReportPreview(this)), m_pageLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Visualizar Impressão"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // A whole page at a readable size; on a smaller screen the application keeps it within the screen.
    resize(900, 1000);

    auto* bar = new QToolBar(this);
    // Icons only, with what they do as tool tips, so the whole bar fits a small window. The caption
    // shows where the bar folds its last buttons into a menu.
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto add = [&](const QString& name, const QString& caption, const QString& tip, const QIcon& icon,
                         std::function<void()> handler) {
        QAction* a = bar->addAction(icon, caption);
        a->setObjectName(name);
        a->setToolTip(tip);
        connectGuarded(a, &QAction::triggered, this, [handler](bool) { handler(); });
        return a;
    };
    const auto standard = [this](QStyle::StandardPixmap icon) { return style()->standardIcon(icon); };
    add(QStringLiteral("ZoomFit"), QStringLiteral("Página inteira"),
        QStringLiteral("Mostrar a página inteira"), standard(QStyle::SP_TitleBarNormalButton),
        [this] { m_preview->zoomToFit(); });
    add(QStringLiteral("Zoom100"), QStringLiteral("100%"), QStringLiteral("Tamanho real (100%)"),
        textIcon(QStringLiteral("100%")), [this] { m_preview->setZoom(100); });
    add(QStringLiteral("ZoomWidth"), QStringLiteral("Largura da página"),
        QStringLiteral("Ajustar à largura da página"), standard(QStyle::SP_TitleBarMaxButton),
        [this] { m_preview->zoomToWidth(); });
    bar->addSeparator();
    add(QStringLiteral("FirstPage"), QStringLiteral("Primeira página"), QStringLiteral("Primeira página"),
        standard(QStyle::SP_MediaSkipBackward), [this] { m_preview->setPageNumber(1); });
    add(QStringLiteral("PriorPage"), QStringLiteral("Página anterior"), QStringLiteral("Página anterior"),
        standard(QStyle::SP_MediaSeekBackward),
        [this] { m_preview->setPageNumber(m_preview->pageNumber() - 1); });
    bar->addWidget(m_pageLabel);
    add(QStringLiteral("NextPage"), QStringLiteral("Próxima página"), QStringLiteral("Próxima página"),
        standard(QStyle::SP_MediaSeekForward),
        [this] { m_preview->setPageNumber(m_preview->pageNumber() + 1); });
    add(QStringLiteral("LastPage"), QStringLiteral("Última página"), QStringLiteral("Última página"),
        standard(QStyle::SP_MediaSkipForward), [this] { m_preview->setPageNumber(m_preview->pageCount()); });
    bar->addSeparator();
    add(QStringLiteral("PrintSetup"), QStringLiteral("Configurar impressora"),
        QStringLiteral("Configurar a impressora e o papel"), standard(QStyle::SP_FileDialogDetailedView),
        [this] { printerSetup(); });
    add(QStringLiteral("Print"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir"),
        reportprint::printerIcon(palette().color(QPalette::WindowText)), [this] { print(); });
    bar->addSeparator();
    // The two report-file buttons keep their established captions; their tips say what they do.
    add(QStringLiteral("SaveReport"), QStringLiteral("Save Report"),
        QStringLiteral("Salvar relatório (arquivo .qrp, aberto pelo Exportar Laudos)"),
        standard(QStyle::SP_DialogSaveButton), [this] { saveReport(); });
    add(QStringLiteral("LoadReport"), QStringLiteral("Load Report"),
        QStringLiteral("Abrir relatório salvo (arquivo .qrp)"), standard(QStyle::SP_DialogOpenButton),
        [this] { loadReport(); });
    add(QStringLiteral("SavePdf"), QStringLiteral("Salvar PDF"), QStringLiteral("Salvar PDF"),
        textIcon(QStringLiteral("PDF")), [this] { savePdf(); });
    bar->addSeparator();
    add(QStringLiteral("ClosePreview"), QStringLiteral("Fechar"), QStringLiteral("Fechar"),
        standard(QStyle::SP_DialogCloseButton), [this] { accept(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);

    m_preview->setPagePrinter(m_printer);
    m_preview->zoomToFit();
    connect(m_preview, &ReportPreview::pageChanged, this, &PreviewWindow::updateState);
    if (m_printer) connect(m_printer, &PagePrinter::pagesChanged, this, &PreviewWindow::updateState);
    updateState();
}

QAction* PreviewWindow::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

void PreviewWindow::updateState()
{
    const int count = m_preview->pageCount();
    m_pageLabel->setText(QStringLiteral(" %1 / %2 ").arg(count ? m_preview->pageNumber() : 0).arg(count));
    action(QStringLiteral("FirstPage"))->setEnabled(m_preview->pageNumber() > 1);
    action(QStringLiteral("PriorPage"))->setEnabled(m_preview->pageNumber() > 1);
    action(QStringLiteral("NextPage"))->setEnabled(m_preview->pageNumber() < count);
    action(QStringLiteral("LastPage"))->setEnabled(m_preview->pageNumber() < count);
}

void PreviewWindow::saveReport()
{
    if (!m_printer) return;
    const Interaction::FileChoice choice =
        ui().saveFile({QStringLiteral("Salvar relatório"), {}, {kReportFilter}, QStringLiteral("qrp")});
    if (choice.path.isEmpty()) return;
    QString path = choice.path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".qrp");
    m_printer->save(path);
}

void PreviewWindow::savePdf()
{
    if (m_printer) reportprint::saveReportPdf(m_printer->report());
}

void PreviewWindow::loadReport()
{
    if (!m_printer) return;
    const Interaction::FileChoice choice =
        ui().openFile({QStringLiteral("Abrir relatório"), {}, {kReportFilter}, QStringLiteral("qrp")});
    if (choice.path.isEmpty()) return;
    m_printer->load(choice.path);
    m_preview->setPageNumber(1);
}

void PreviewWindow::print()
{
    if (m_printer) reportprint::printWithDialog(m_printer->report(), this);
}

void PreviewWindow::printerSetup()
{
    reportprint::printerSetup(this);
}
