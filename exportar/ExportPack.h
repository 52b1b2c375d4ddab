#pragma once

#include "exportar/PageImages.h"

#include <QObject>
#include <QPointer>

class ReportPreview;
class TFPrgrs;

// Exports the pages held by a preview's page printer: one PDF file for all pages (indexed or JPEG
// page images) or one JPEG, bitmap, enhanced-metafile or Windows-metafile file per page.
class TExportQR : public QObject
{
    Q_OBJECT

public:
    explicit TExportQR(QObject* owner = nullptr);
    ~TExportQR() override;

    // Depth of JPEG and bitmap exports; a new component has 8 bits.
    TPixelFormat PixelFormat = TPixelFormat::pf8bit;
    // The preview whose page printer supplies the pages (not owned).
    QPointer<ReportPreview> SourcePreview;

    // Asks for a file name and type and writes the files. Failures show "Erro ao exportar o
    // arquivo"; nothing escapes.
    void Execute();

    // The base of the output names: the chosen name's folder and its file part without its extension.
    static QString baseName(const QString& chosen);
    // base + the page number padded to five digits + the extension.
    static QString pageFileName(const QString& base, int page, const QString& extension);

    static const QStringList& filters();
    // The entries of filters(), numbered from 1 as the save dialog reports them.
    enum Entry
    {
        PdfHigh = 1,
        PdfLow,
        Jpeg,
        Bitmap,
        Enhanced,
        Windows
    };

Q_SIGNALS:
    // Every text the progress label shows, in order (the first one before the window shows).
    void progressText(const QString& text);

private:
    void exportPages(const QString& base, int entry);
    void setLabel(const QString& text);

    QPointer<TFPrgrs> m_progress;
};
