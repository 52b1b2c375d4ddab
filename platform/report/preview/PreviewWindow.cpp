#include "platform/report/preview/PreviewWindow.h"

#include "platform/controls/ErrorGuard.h"
#include "platform/controls/Interaction.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/ReportPdf.h"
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

const QString kReportFilter = QStringLiteral("Report (*.qrp)");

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
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(900, 1000);

    auto* bar = new QToolBar(this);
    // Icons only, with their names as tool tips, so the whole bar fits a small window.
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto add = [&](const QString& name, const QString& text, QStyle::StandardPixmap icon,
                         std::function<void()> handler) {
        QAction* a = bar->addAction(
            icon == QStyle::SP_CustomBase ? textIcon(text) : style()->standardIcon(icon), text);
        a->setObjectName(name);
        connectGuarded(a, &QAction::triggered, this, [handler](bool) { handler(); });
        return a;
    };
    add(QStringLiteral("ZoomFit"), QStringLiteral("Zoom to fit"), QStyle::SP_TitleBarNormalButton,
        [this] { m_preview->zoomToFit(); });
    add(QStringLiteral("Zoom100"), QStringLiteral("100%"), QStyle::SP_CustomBase,
        [this] { m_preview->setZoom(100); });
    add(QStringLiteral("ZoomWidth"), QStringLiteral("Zoom to width"), QStyle::SP_TitleBarMaxButton,
        [this] { m_preview->zoomToWidth(); });
    bar->addSeparator();
    add(QStringLiteral("FirstPage"), QStringLiteral("First page"), QStyle::SP_MediaSkipBackward,
        [this] { m_preview->setPageNumber(1); });
    add(QStringLiteral("PriorPage"), QStringLiteral("Previous page"), QStyle::SP_MediaSeekBackward,
        [this] { m_preview->setPageNumber(m_preview->pageNumber() - 1); });
    bar->addWidget(m_pageLabel);
    add(QStringLiteral("NextPage"), QStringLiteral("Next page"), QStyle::SP_MediaSeekForward,
        [this] { m_preview->setPageNumber(m_preview->pageNumber() + 1); });
    add(QStringLiteral("LastPage"), QStringLiteral("Last page"), QStyle::SP_MediaSkipForward,
        [this] { m_preview->setPageNumber(m_preview->pageCount()); });
    bar->addSeparator();
    add(QStringLiteral("PrintSetup"), QStringLiteral("Printer setup"), QStyle::SP_FileDialogDetailedView,
        [this] { printerSetup(); });
    add(QStringLiteral("Print"), QStringLiteral("Print"), QStyle::SP_CustomBase, [this] {
        print();
    })->setIcon(reportprint::printerIcon(palette().color(QPalette::WindowText)));
    bar->addSeparator();
    add(QStringLiteral("SaveReport"), QStringLiteral("Save Report"), QStyle::SP_DialogSaveButton,
        [this] { saveReport(); });
    add(QStringLiteral("LoadReport"), QStringLiteral("Load Report"), QStyle::SP_DialogOpenButton,
        [this] { loadReport(); });
    add(QStringLiteral("SavePdf"), QStringLiteral("Salvar PDF"), QStyle::SP_CustomBase, [this] {
        savePdf();
    })->setIcon(textIcon(QStringLiteral("PDF")));
    bar->addSeparator();
    add(QStringLiteral("ClosePreview"), QStringLiteral("Close"), QStyle::SP_DialogCloseButton,
        [this] { accept(); });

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
        ui().saveFile({QStringLiteral("Save Report"), {}, {kReportFilter}, QStringLiteral("qrp")});
    if (choice.path.isEmpty()) return;
    QString path = choice.path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".qrp");
    m_printer->save(path);
}

void PreviewWindow::savePdf()
{
    if (!m_printer) return;
    const Interaction::FileChoice choice = ui().saveFile(
        {QStringLiteral("Salvar PDF"), {}, {QStringLiteral("Documento PDF (*.pdf)")}, QStringLiteral("pdf")});
    if (choice.path.isEmpty()) return;
    QString path = choice.path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    report::writeReportPdf(m_printer->report(), path);
}

void PreviewWindow::loadReport()
{
    if (!m_printer) return;
    const Interaction::FileChoice choice =
        ui().openFile({QStringLiteral("Load Report"), {}, {kReportFilter}, QStringLiteral("qrp")});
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
