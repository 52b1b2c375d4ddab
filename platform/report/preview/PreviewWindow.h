#pragma once

#include <QDialog>

class PagePrinter;
class QAction;
class QLabel;
class ReportPreview;

// The standard preview window of reports: zoom to fit, 100 % and to width, page navigation,
// printer set-up, print, "Save Report", "Load Report", "Salvar PDF" (a PDF of real text) and close.
// Its texts are Portuguese; the two report-file buttons keep their established captions.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    // The window shows the printer's pages (not owned).
    explicit PreviewWindow(PagePrinter* printer, QWidget* parent = nullptr);

    ReportPreview* preview() const { return m_preview; }
    QAction* action(const QString& objectName) const;

    // Handlers of the tool bar, public so that callers and tests can drive them.
    void saveReport();
    void savePdf();
    void loadReport();
    void print();
    void printerSetup();

private:
    void updateState();

    PagePrinter* m_printer;
    ReportPreview* m_preview;
    QLabel* m_pageLabel;
};
