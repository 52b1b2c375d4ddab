#include "platform/report/preview/ReportPrinting.h"

#include "core/AppError.h"
#include "platform/controls/Interaction.h"
#include "platform/report/PagePainter.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <functional>
#include <memory>

namespace reportprint {

namespace {

void requirePrinter()
{
    // Output to a file needs no installed queue.
    const QPrinter& printer = programPrinter();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) return;
    if (QPrinterInfo::availablePrinters().isEmpty())
        throw AppError(QStringLiteral("Nenhuma impressora instalada"));
}

// Printer problems are the printing's own to tell, in its own words: they are not database errors
// for the application's handler.
bool reported(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const AppError& e) {
        ui().message(e.message(), Interaction::Icon::Warning);
        return false;
    }
}

} // namespace

QPrinter& programPrinter()
{
    static std::unique_ptr<QPrinter> printer;
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setFullPage(true);
    }
    return *printer;
}

void printPages(const Report& report, QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setDocName(report.title);
    QPainter painter;
    if (!painter.begin(&printer)) throw AppError(QStringLiteral("Não foi possível iniciar a impressão"));
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) throw AppError(QStringLiteral("Erro de impressão"));
        report::paintPage(painter, report.pages[i], printer.paperRect(QPrinter::DevicePixel));
    }
    if (!painter.end()) throw AppError(QStringLiteral("Erro de impressão"));
}

bool printDirect(const QList<Report>& reports)
{
    return reported([&] {
        requirePrinter();
        Report all;
        for (const Report& r : reports) {
            if (all.title.isEmpty()) all.title = r.title;
            all.pages += r.pages;
        }
        printPages(all, programPrinter());
    });
}

bool printWithDialog(const Report& report, QWidget* parent)
{
    bool printed = false;
    reported([&] {
        requirePrinter();
        QPrinter& printer = programPrinter();
        QPrintDialog dialog(&printer, parent);
        if (ui().execModal(dialog) != QDialog::Accepted) return;
        printPages(report, printer);
        printed = true;
    });
    return printed;
}

void printerSetup(QWidget* parent)
{
    reported([&] {
        requirePrinter();
        QPageSetupDialog dialog(&programPrinter(), parent);
        ui().execModal(dialog);
    });
}

QIcon printerIcon(const QColor& outline)
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("document-print"));
    if (!themed.isNull()) return themed;
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 3, 10, 7));
    p.setBrush(QColor(120, 120, 130));
    p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 14, 10, 7));
    return QIcon(pm);
}

} // namespace reportprint
