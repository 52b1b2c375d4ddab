#pragma once

#include "platform/report/ReportPage.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <chrono>

class QPrinter;
class QWidget;

namespace reportprint {

// What the print system answered when asked for its printers.
enum class PrinterLookup
{
    Installed,
    None,
    NoAnswer
};

// How long a window waits for the print system before it tells the user.
inline constexpr std::chrono::milliseconds kPrinterWait{800};

// Asks the print system whether any printer is installed without letting a slow or unreachable print
// server hold the window: CUPS can take half a minute to give up on a server it cannot reach. An answer
// not given within `wait` is NoAnswer, unless an earlier question was answered; the question goes on in
// the background and its answer serves the next call.
PrinterLookup lookUpPrinters(std::chrono::milliseconds wait = kPrinterWait);

// "Salvar PDF": asks for a file name and writes the report there as a PDF; false when cancelled.
// Throws AppError when the file cannot be written.
bool saveReportPdf(const Report& report);

// Sends every page to the printer, one sheet per page, drawn to the paper's full size. Throws
// AppError when the printer cannot be started.
void printPages(const Report& report, QPrinter& printer);

// Prints the reports one after the other as one job on the program's printer, without a dialog.
// When no printer is installed or printing fails, tells the user and returns false; without a
// printer the user may save the reports as one PDF instead.
bool printDirect(const QList<Report>& reports);

// The printer this program run prints to: the system's default until the set-up dialog or a print
// dialog chooses another. Tests point it at a PDF file.
QPrinter& programPrinter();

// Shows the system's print dialog and prints when it is accepted; true when it printed. When no
// printer is installed or printing fails, tells the user and returns false; without a printer the
// user may save the report as a PDF instead.
bool printWithDialog(const Report& report, QWidget* parent);

// The printer set-up dialog; remembered for the next print of this program run. Without a printer,
// tells the user.
void printerSetup(QWidget* parent);

// The print button's icon: the theme's, or a small printer drawn in the given colour.
QIcon printerIcon(const QColor& outline);

} // namespace reportprint
