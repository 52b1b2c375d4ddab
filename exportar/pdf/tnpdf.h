#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>
#include <memory>

class QImage;
class QTemporaryDir;

// Font choice of the writer (font number and size); kept for callers that set it, the page images
// need no text.
struct TPDFFont
{
    int Name = 4;
    int Size = 12;
};

// Writes a PDF 1.4 file whose pages show raster images, one object at a time, with an exact
// cross-reference table. Page content and indexed images are deflated (zlib); JPEG images are
// embedded as they are.
//
// How a caller uses it:
//
//     TPrintPDF pdf(owner);
//     pdf.setFileName(base + ".PDF");
//     pdf.BeginDoc();
//     for (each page) {
//         pdf.DrawIndexedImage(52, 0, pageRaster);   // or DrawJpegImage
//         if (not the last page)
//             pdf.NewPage();
//     }
//     pdf.EndDoc();                                   // the file exists only from here on
//
// Rasters are placed so that one PixelsPerInch-resolution raster 10 inches wide and 11.9 inches
// high fills the page; set PixelsPerInch to the resolution the rasters were rendered at (96 by
// default: an A4 raster of 794 x 1123 pixels becomes 506 x 778 points).
//
// Every failure (encoding, temporary storage, saving) throws AppError; the document is then
// abandoned, its temporary folder removed and no PDF written. Images wait in a private temporary
// folder until EndDoc, which streams them into the file one at a time.
class TPrintPDF : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(QString TITLE READ TITLE WRITE setTITLE)
    Q_PROPERTY(int PageNumber READ PageNumber)
    Q_PROPERTY(int PageWidth READ PageWidth WRITE setPageWidth)
    Q_PROPERTY(int PageHeight READ PageHeight WRITE setPageHeight)
    Q_PROPERTY(int LineWidth READ LineWidth WRITE setLineWidth)
    Q_PROPERTY(QString Author READ Author WRITE setAuthor)
    Q_PROPERTY(QString Creator READ Creator WRITE setCreator)
    Q_PROPERTY(QString Keywords READ Keywords WRITE setKeywords)
    Q_PROPERTY(QString Subject READ Subject WRITE setSubject)
    Q_PROPERTY(QString Producer READ Producer WRITE setProducer)
    Q_PROPERTY(bool Compress READ Compress WRITE setCompress)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE setPixelsPerInch)

public:
    explicit TPrintPDF(QObject* owner = nullptr);
    ~TPrintPDF() override;

    const QString& FileName() const { return m_fileName; }
    void setFileName(const QString& value) { m_fileName = value; }
    const QString& TITLE() const { return m_title; }
    void setTITLE(const QString& value) { m_title = value; }
    // Pages opened so far: 1 after BeginDoc, one more at each NewPage.
    int PageNumber() const { return m_pageNumber; }
    // Media box, in points.
    int PageWidth() const { return m_pageWidth; }
    void setPageWidth(int value) { m_pageWidth = value; }
    int PageHeight() const { return m_pageHeight; }
    void setPageHeight(int value) { m_pageHeight = value; }
    int LineWidth() const { return m_lineWidth; }
    void setLineWidth(int value) { m_lineWidth = value; }
    const QString& Author() const { return m_author; }
    void setAuthor(const QString& value) { m_author = value; }
    const QString& Creator() const { return m_creator; }
    void setCreator(const QString& value) { m_creator = value; }
    const QString& Keywords() const { return m_keywords; }
    void setKeywords(const QString& value) { m_keywords = value; }
    const QString& Subject() const { return m_subject; }
    void setSubject(const QString& value) { m_subject = value; }
    const QString& Producer() const { return m_producer; }
    void setProducer(const QString& value) { m_producer = value; }
    const TPDFFont& Font() const { return m_font; }
    void setFont(const TPDFFont& value) { m_font = value; }
    // False stores content streams and indexed images uncompressed (JPEG images stay JPEG).
    bool Compress() const { return m_compress; }
    void setCompress(bool value) { m_compress = value; }
    // Resolution at which the page rasters were rendered; sets the scale of every image.
    int PixelsPerInch() const { return m_pixelsPerInch; }
    void setPixelsPerInch(int value) { m_pixelsPerInch = value; }

    // True between BeginDoc and EndDoc (or a failure).
    bool isOpen() const { return m_open; }

    // Starts a new document (abandoning one still open): header, Info object, page 1.
    void BeginDoc();
    // Adds the raster to the current page as an 8-bit indexed, deflated image in a palette made
    // from its own colours (imaging::toPagePalette, as the 8-bit bitmap export), whose top-left
    // corner lies left points from the page's left edge and top points below its top edge.
    void DrawIndexedImage(int left, int top, const QImage& raster);
    // Same, as a colour JPEG image (quality 90, baseline).
    void DrawJpegImage(int left, int top, const QImage& raster);
    // Ends the current page and opens the next.
    void NewPage();
    // Writes the remaining objects, the cross-reference table and the trailer and saves the file
    // under FileName, replacing an existing file.
    void EndDoc();

private:
    void requireOpen(const char* operation) const;
    void drawImage(int left, int top, const QImage& raster, bool jpeg);
    void openContentStream();
    void closeContentStream();
    void appendObject(const QByteArray& object);
    QString imagePath(int k) const;
    void abandon();

    QString m_fileName;
    QString m_title;
    int m_pageNumber = 0;
    int m_pageWidth = 612;
    int m_pageHeight = 792;
    int m_lineWidth = 1;
    QString m_author;
    QString m_creator;
    QString m_keywords;
    QString m_subject;
    QString m_producer;
    TPDFFont m_font;
    bool m_compress = true;
    int m_pixelsPerInch = 96;

    // Working state of the open document.
    bool m_open = false;
    int m_objectCount = 0;
    int m_imageCount = 0;
    QVector<qint64> m_offsets;  // by object number - 1
    QVector<int> m_contentList; // content stream object of each page
    QByteArray m_output;        // the file up to the last content stream
    QByteArray m_object;        // the content stream being assembled
    QByteArray m_pageContent;   // drawing operators of the current page
    int m_contentHeaderSize = 0;
    std::unique_ptr<QTemporaryDir> m_tempDir;
};
