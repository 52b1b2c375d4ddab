#include "platform/report/preview/ReportPrinting.h"

#include "core/AppError.h"
#include "platform/controls/Interaction.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportPdf.h"

#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace reportprint {

namespace {

const QString kNoPrinter = QStringLiteral("Nenhuma impressora instalada");
const QString kNoAnswer = QStringLiteral("O serviço de impressão não respondeu.");

std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// The lookups run on threads of their own that may outlive any caller (a print server that never
// answers holds one until the program ends): their state is never destroyed.
struct LookupState
{
    std::mutex mutex;
    std::condition_variable finished;
    quint64 started = 0;
    quint64 answered = 0;
    std::optional<bool> installed; // the latest answer
};

LookupState& lookupState()
{
    static auto* state = new LookupState;
    return *state;
}

// Output to a file needs no installed queue; otherwise the print system must name a printer. Asks
// nothing of the print system before it has answered: even making the program's printer asks it.
// Returns the text to tell the user, empty when printing can go on.
QString missingPrinter()
{
    if (const QPrinter* printer = printerSlot().get())
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) return {};
    switch (lookUpPrinters()) {
    case PrinterLookup::Installed:
        return {};
    case PrinterLookup::None:
        return kNoPrinter;
    case PrinterLookup::NoAnswer:
        return kNoAnswer;
    }
    return kNoPrinter;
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

// Without a printer the way out is a PDF that can be printed elsewhere or sent on.
void offerPdf(const QString& why, const Report& report)
{
    if (ui().ask(why, Interaction::Icon::Warning, QStringLiteral("Salvar PDF"), QStringLiteral("Cancelar")) ==
        Interaction::Answer::Ok)
        reported([&] { saveReportPdf(report); });
}

} // namespace

PrinterLookup lookUpPrinters(std::chrono::milliseconds wait)
{
    LookupState& state = lookupState();
    std::unique_lock lock(state.mutex);
    // One question at a time: a call while one is pending waits for that one.
    if (state.answered == state.started) {
        ++state.started;
        std::thread([&state] {
            const bool installed = !QPrinterInfo::availablePrinterNames().isEmpty();
            const std::lock_guard done(state.mutex);
            state.installed = installed;
            ++state.answered;
            state.finished.notify_all();
        }).detach();
    }
    const quint64 asked = state.started;
    state.finished.wait_for(lock, wait, [&] { return state.answered >= asked; });
    if (!state.installed) return PrinterLookup::NoAnswer;
    return *state.installed ? PrinterLookup::Installed : PrinterLookup::None;
}

bool saveReportPdf(const Report& report)
{
    const Interaction::FileChoice choice = ui().saveFile(
        {QStringLiteral("Salvar PDF"), {}, {QStringLiteral("Documento PDF (*.pdf)")}, QStringLiteral("pdf")});
    if (choice.path.isEmpty()) return false;
    QString path = choice.path;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    report::writeReportPdf(report, path);
    return true;
}

QPrinter& programPrinter()
{
    std::unique_ptr<QPrinter>& printer = printerSlot();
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
    Report all;
    for (const Report& r : reports) {
        if (all.title.isEmpty()) all.title = r.title;
        all.pages += r.pages;
    }
    if (const QString missing = missingPrinter(); !missing.isEmpty()) {
        offerPdf(missing, all);
        return false;
    }
    return reported([&] { printPages(all, programPrinter()); });
}

bool printWithDialog(const Report& report, QWidget* parent)
{
    if (const QString missing = missingPrinter(); !missing.isEmpty()) {
        offerPdf(missing, report);
        return false;
    }
    bool printed = false;
    reported([&] {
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
    if (const QString missing = missingPrinter(); !missing.isEmpty()) {
        ui().message(missing, Interaction::Icon::Warning);
        return;
    }
    QPageSetupDialog dialog(&programPrinter(), parent);
    ui().execModal(dialog);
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
