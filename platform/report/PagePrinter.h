#pragma once

#include "platform/report/ReportPage.h"

#include <QObject>

// Holds the prepared pages of one report and hands them out by number (from 1). Previews bind to
// it; "Save Report" and "Load Report" write and read its pages as a report file.
class PagePrinter : public QObject
{
    Q_OBJECT

public:
    explicit PagePrinter(QObject* parent = nullptr);

    const Report& report() const { return m_report; }
    void setReport(Report report);

    int pageCount() const { return int(m_report.pages.size()); }
    // n from 1 to pageCount(); throws AppError outside that range.
    const ReportPage& page(int n) const;

    const QString& title() const { return m_report.title; }
    void setTitle(const QString& title) { m_report.title = title; }

    // The file's pages and title replace those held. On failure (AppError) the pages held stay.
    void load(const QString& path);
    void save(const QString& path) const;

Q_SIGNALS:
    void pagesChanged();

private:
    Report m_report;
};
