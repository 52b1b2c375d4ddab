#include "exportar/ExportPack.h"

#include "core/AppError.h"
#include "exportar/Prgrs.h"
#include "exportar/metafile/Metafile.h"
#include "exportar/pdf/tnpdf.h"
#include "platform/controls/Interaction.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/preview/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <memory>

namespace {

// Page rasters are rendered at the resolution of a standard display: A4 gives 794 x 1123.
constexpr double kScreenDpi = 96.0;

} // namespace

TExportQR::TExportQR(QObject* owner) : QObject(owner) {}

TExportQR::~TExportQR()
{
    delete m_progress;
}

const QStringList& TExportQR::filters()
{
    static const QStringList list = {
        QStringLiteral("Arquivo PDF (Alta Compressão) (*.PDF)"),
        QStringLiteral("Arquivo PDF (Baixa Compressão) (*.PDF)"),
        QStringLiteral("JPG  (*.JPG)"),
        QStringLiteral("BMP  (*.BMP)"),
        QStringLiteral("EMF  (*.EMF)"),
        QStringLiteral("WMF  (*.WMF)"),
    };
    return list;
}

QString TExportQR::baseName(const QString& chosen)
{
    const QFileInfo info(chosen);
    QString file = info.fileName();
    // Only the extension goes: "maria.silva.pdf" is the user's "maria.silva", not "maria".
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) file.truncate(dot);
    const QString folder = chosen.left(chosen.size() - info.fileName().size());
    return folder + file;
}

QString TExportQR::pageFileName(const QString& base, int page, const QString& extension)
{
    return base + QStringLiteral("%1").arg(page, 5, 10, QLatin1Char('0')) + extension;
}

void TExportQR::Execute()
{
    if (!SourcePreview) return;
    try {
        Interaction::FileRequest request;
        request.title = QStringLiteral("Savar arquivo como...");
        request.filters = filters();
        const Interaction::FileChoice choice = ui().saveFile(request);
        if (choice.path.isEmpty()) return;
        exportPages(baseName(choice.path), choice.filterIndex + 1);
    } catch (const std::exception& e) {
        // The pages already written stay; the progress window goes with the message, which says what
        // went wrong (a full disk, a folder that cannot be written) below the usual line.
        delete m_progress;
        const auto* known = dynamic_cast<const AppError*>(&e);
        const QString cause = known ? known->message() : QString::fromLocal8Bit(e.what());
        ui().message(QStringLiteral("Erro ao exportar o arquivo") +
                         (cause.isEmpty() ? QString() : QStringLiteral("\n\n") + cause),
                     Interaction::Icon::Error);
    }
}

void TExportQR::setLabel(const QString& text)
{
    m_progress->Accion->setText(text);
    m_progress->Accion->repaint();
    Q_EMIT progressText(text);
}

void TExportQR::exportPages(const QString& base, int entry)
{
    if (entry < PdfHigh || entry > Windows) throw AppError(QStringLiteral("Tipo de arquivo desconhecido"));
    PagePrinter* printer = SourcePreview->pagePrinter();
    const int count = printer ? printer->pageCount() : 0;

    delete m_progress;
    m_progress = new TFPrgrs(SourcePreview->window());
    m_progress->setWindowTitle(QStringLiteral("Exportando..."));
    m_progress->PB->setMinimum(0);
    m_progress->PB->setMaximum(std::max(0, count - 1));
    m_progress->PB->setValue(0);
    setLabel(QStringLiteral("Página... 1 de") + QString::number(count));
    m_progress->PB->repaint();
    m_progress->show();

    const auto raster = [&](int n) { return report::renderPage(printer->page(n), kScreenDpi); };

    std::unique_ptr<TPrintPDF> pdf;
    if (entry == PdfHigh || entry == PdfLow) {
        pdf = std::make_unique<TPrintPDF>(this);
        pdf->setFileName(base + QStringLiteral(".PDF"));
        pdf->setPixelsPerInch(int(kScreenDpi));
        pdf->BeginDoc();
    }

    for (int n = 1; n <= count; ++n) {
        setLabel(QStringLiteral("Pagina... %1 de %2").arg(n).arg(count));
        switch (entry) {
        case Jpeg:
            pageimages::writeFile(pageFileName(base, n, QStringLiteral(".JPG")),
                                  pageimages::jpegFile(pageimages::toPixelFormat(raster(n), PixelFormat)));
            break;
        case Bitmap:
            pageimages::writeFile(pageFileName(base, n, QStringLiteral(".BMP")),
                                  pageimages::bitmapFile(pageimages::toPixelFormat(raster(n), PixelFormat)));
            break;
        case Enhanced:
            metafile::saveEnhanced(pageFileName(base, n, QStringLiteral(".EMF")), printer->page(n));
            break;
        case Windows:
            metafile::savePlaceable(pageFileName(base, n, QStringLiteral(".WMF")), printer->page(n));
            break;
        default:
            if (entry == PdfHigh)
                pdf->DrawIndexedImage(52, 0, raster(n));
            else
                pdf->DrawJpegImage(52, 0, raster(n));
            if (n < count) pdf->NewPage();
            break;
        }
        m_progress->PB->setValue(m_progress->PB->value() + 1);
    }

    if (pdf) {
        pdf->EndDoc();
        pdf.reset();
    }
    delete m_progress;
}
