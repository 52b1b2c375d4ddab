#include "platform/report/ReportPdf.h"

#include "core/AppError.h"
#include "platform/report/PagePainter.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

namespace {

QPageSize pageSizeOf(const ReportPage& page)
{
    return QPageSize(page.size, QPageSize::Millimeter);
}

} // namespace

void writeReportPdf(const Report& report, const QString& path)
{
    const auto failed = [&] {
        return AppError(
            QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(path)));
    };
    // The PDF writer does not look at what its writes return, so a full disk would be committed as a
    // cut file: the document is made in memory and written in one checked piece.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(report.title);
        pdf.setCreator(QStringLiteral("Aprumeta"));
        // Fine enough that positions keep the layout's hundredths of a millimetre.
        pdf.setResolution(2400);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (!report.pages.isEmpty()) pdf.setPageSize(pageSizeOf(report.pages.first()));
        QPainter painter;
        if (!painter.begin(&pdf)) throw failed();
        for (qsizetype i = 0; i < report.pages.size(); ++i) {
            const ReportPage& page = report.pages[i];
            if (i > 0) {
                pdf.setPageSize(pageSizeOf(page));
                if (!pdf.newPage()) throw failed();
            }
            const QSizeF size = page.size / 25.4 * pdf.resolution();
            paintPage(painter, page, QRectF(QPointF(0, 0), size));
        }
        if (!painter.end()) throw failed();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw failed();
}

} // namespace report
