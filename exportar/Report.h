// The export tool's empty report (TRep) that holds the loaded pages.
#pragma once

#include <QObject>
#include <functional>

class PagePrinter;

// The export tool's empty report: it owns the page printer into which saved report files are
// loaded, and routes its previews to the tool's preview window.
class TRep : public QObject
{
    Q_OBJECT

public:
    explicit TRep(QObject* owner = nullptr);

    // The report's design: A4 portrait, millimetres, margins of 10 mm, one column.
    static constexpr double PageWidth = 210.0;
    static constexpr double PageLength = 297.0;
    static constexpr double Margin = 10.0;

    // Creates the page printer (holding its pages in memory) when there is none yet.
    void Prepare();
    PagePrinter* QRPrinter() const { return m_printer; }

    // Raises the preview event.
    void Preview();
    std::function<void()> QuickRepPreview;

private:
    PagePrinter* m_printer = nullptr;
};
