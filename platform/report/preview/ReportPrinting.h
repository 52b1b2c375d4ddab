#pragma once

#include "platform/report/ReportPage.h"

#include <QColor>
#include <QIcon>
#include <QList>

class QPrinter;
class QWidget;

namespace reportprint {

// Sends every page to the printer, one sheet per page, drawn to the paper's full size. Throws
// AppError when the printer cannot be started.
void printPages(const Report& report, QPrinter& printer);

// Prints the reports one after the other as one job on the program's printer, without a dialog.
// When no printer is installed or printing fails, tells the user and returns false.
bool printDirect(const QList<Report>& reports);

// The printer this program run prints to: the system's default until the set-up dialog or a print
// dialog chooses another. Tests point it at a PDF file.
QPrinter& programPrinter();

// Shows the system's print dialog and prints when it is accepted; true when it printed. When no
// printer is installed or printing fails, tells the user and returns false.
bool printWithDialog(const Report& report, QWidget* parent);

// The printer set-up dialog; remembered for the next print of this program run. Without a printer,
// tells the user.
void printerSetup(QWidget* parent);

// The print button's icon: the theme's, or a small printer drawn in the given colour.
QIcon printerIcon(const QColor& outline);

} // namespace reportprint
