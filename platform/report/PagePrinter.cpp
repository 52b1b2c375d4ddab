#include "platform/report/PagePrinter.h"

#include "core/AppError.h"
#include "platform/report/ReportFile.h"

PagePrinter::PagePrinter(QObject* parent) : QObject(parent) {}

void PagePrinter::setReport(Report report)
{
    m_report = std::move(report);
    Q_EMIT pagesChanged();
}

const ReportPage& PagePrinter::page(int n) const
{
    if (n < 1 || n > pageCount()) throw AppError(QStringLiteral("Página %1 inexistente no relatório").arg(n));
    return m_report.pages.at(n - 1);
}

void PagePrinter::load(const QString& path)
{
    setReport(reportfile::load(path));
}

void PagePrinter::save(const QString& path) const
{
    reportfile::save(path, m_report);
}
