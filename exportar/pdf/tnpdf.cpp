#include "exportar/pdf/tnpdf.h"

#include "core/AppError.h"
#include "platform/imaging/Jpeg.h"
#include "platform/imaging/PagePalette.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstring>
#include <zlib.h>

namespace {

const char* const FontNames[14] = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Symbol",      "ZapfDingbats"};

// Appends one text line with the CR LF ending every line of the file has.
void line(QByteArray& out, const QByteArray& text)
{
    out += text;
    out += "\r\n";
}

QByteArray num(qint64 n)
{
    return QByteArray::number(n);
}

QByteArray deflate(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw AppError(QStringLiteral("Não foi possível compactar os dados do PDF (zlib %1).").arg(rc));
    out.truncate(qsizetype(size));
    return out;
}

// A text of the Info object as a PDF literal string body: PDFDocEncoding where Latin-1 holds the
// text (it agrees with it there), UTF-16 otherwise; delimiters and line breaks escaped.
QByteArray infoText(const QString& text)
{
    bool latin = true;
    for (QChar c : text)
        if (c.unicode() > 0xFF || (c.unicode() >= 0x80 && c.unicode() < 0xA0)) latin = false;
    const QByteArray raw = latin ? text.toLatin1() : [&] {
        QByteArray utf16("\xFE\xFF", 2);
        for (QChar c : text) {
            utf16 += char(c.unicode() >> 8);
            utf16 += char(c.unicode() & 0xFF);
        }
        return utf16;
    }();
    QByteArray out;
    out.reserve(raw.size());
    for (char c : raw) {
        switch (c) {
        case '(':
        case ')':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The raster as packed 8-bit RGB rows; transparent parts lie on white paper.
QImage rgbRaster(const QImage& raster)
{
    if (raster.isNull() || raster.width() <= 0 || raster.height() <= 0)
        throw AppError(QStringLiteral("A imagem da página está vazia."));
    if (raster.format() == QImage::Format_RGB888) return raster;
    if (raster.hasAlphaChannel()) {
        QImage paper(raster.size(), QImage::Format_RGB888);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        painter.drawImage(0, 0, raster);
        painter.end();
        return paper;
    }
    QImage rgb = raster.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) throw AppError(QStringLiteral("Sem memória para a imagem da página."));
    return rgb;
}

// A colour baseline JPEG at quality 90 with the library's other defaults.
QByteArray jpegBytes(const QImage& rgb)
{
    return imaging::encodeJpeg(rgb, 90, 0, 0, imaging::JpegCoding::Compact);
}

// The raster reduced to its page palette: the indices row after row with no padding, and the
// palette as the colour space's lookup text, 256 entries, black where the palette has fewer.
struct IndexedImage
{
    QByteArray samples;
    QByteArray palette;
};

IndexedImage indexedImage(const QImage& rgb)
{
    const QImage indexed = imaging::toPagePalette(rgb);
    if (indexed.isNull()) throw AppError(QStringLiteral("Sem memória para a imagem da página."));
    IndexedImage out;
    const int w = indexed.width();
    out.samples.resize(qsizetype(w) * indexed.height());
    for (int y = 0; y < indexed.height(); ++y)
        std::memcpy(out.samples.data() + qsizetype(y) * w, indexed.constScanLine(y), size_t(w));

    static const char hex[] = "0123456789ABCDEF";
    const QList<QRgb> table = indexed.colorTable();
    out.palette.reserve(256 * 7);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        for (const int v : {qRed(c), qGreen(c), qBlue(c)}) {
            out.palette += hex[v >> 4];
            out.palette += hex[v & 15];
        }
        out.palette += ' ';
    }
    return out;
}

void writeAll(QFileDevice& file, const QByteArray& data)
{
    if (file.write(data) != data.size())
        throw AppError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

} // namespace

TPrintPDF::TPrintPDF(QObject* owner) : QObject(owner) {}

TPrintPDF::~TPrintPDF() = default;

void TPrintPDF::requireOpen(const char* operation) const
{
    if (!m_open)
        throw AppError(QStringLiteral("%1 chamado sem documento PDF aberto (falta BeginDoc).")
                           .arg(QLatin1String(operation)));
}

QString TPrintPDF::imagePath(int k) const
{
    return m_tempDir->filePath(QStringLiteral("~tmpim%1").arg(k));
}

void TPrintPDF::abandon()
{
    m_open = false;
    m_output.clear();
    m_object.clear();
    m_pageContent.clear();
    m_tempDir.reset(); // removes the staged images
}

void TPrintPDF::BeginDoc()
{
    abandon();
    m_pageNumber = 1;
    m_objectCount = 0;
    m_imageCount = 0;
    m_offsets.clear();
    m_contentList.clear();
    m_contentHeaderSize = 0;

    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/aprumeta-pdf-XXXXXX"));
    if (!dir->isValid())
        throw AppError(
            QStringLiteral("Não foi possível criar a pasta temporária do PDF: %1").arg(dir->errorString()));
    m_tempDir = std::move(dir);

    line(m_output, "%PDF-1.4");

    QByteArray info;
    line(info, num(++m_objectCount) + " 0 obj");
    line(info, "<<");
    line(info, "/Producer (" + infoText(m_producer) + ")");
    line(info, "/Author (" + infoText(m_author) + ")");
    line(info, "/CreationDate (D:" +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ")");
    line(info, "/Creator (" + infoText(m_creator) + ")");
    line(info, "/Keywords (" + infoText(m_keywords) + ")");
    line(info, "/Subject (" + infoText(m_subject) + ")");
    line(info, "/Title (" + infoText(m_title) + ")");
    line(info, "/ModDate ()");
    line(info, ">>");
    line(info, "endobj");
    appendObject(info);

    m_open = true;
    openContentStream();
}

void TPrintPDF::appendObject(const QByteArray& object)
{
    m_offsets.append(m_output.size());
    m_output += object;
}

void TPrintPDF::openContentStream()
{
    const int c = ++m_objectCount;
    m_contentList.append(c);
    m_object.clear();
    line(m_object, num(c) + " 0 obj");
    line(m_object, "<< /Length " + num(c + 1) + " 0 R");
    if (m_compress) line(m_object, "/Filter [/FlateDecode]");
    line(m_object, " >>");
    m_contentHeaderSize = int(m_object.size());
    line(m_object, "stream");
    m_pageContent.clear();
}

void TPrintPDF::closeContentStream()
{
    m_object += m_compress ? deflate(m_pageContent) : m_pageContent;
    m_pageContent.clear();
    line(m_object, "endstream");
    line(m_object, "endobj");
    appendObject(m_object);

    QByteArray length;
    line(length, num(++m_objectCount) + " 0 obj");
    line(length, num(m_object.size() - m_contentHeaderSize - 27));
    line(length, "endobj");
    appendObject(length);
    m_object.clear();
}

void TPrintPDF::DrawIndexedImage(int left, int top, const QImage& raster)
{
    requireOpen("DrawIndexedImage");
    drawImage(left, top, raster, false);
}

void TPrintPDF::DrawJpegImage(int left, int top, const QImage& raster)
{
    requireOpen("DrawJpegImage");
    drawImage(left, top, raster, true);
}

void TPrintPDF::drawImage(int left, int top, const QImage& raster, bool jpeg)
{
    try {
        const QImage rgb = rgbRaster(raster);
        const int bw = rgb.width();
        const int bh = rgb.height();
        // A raster 10 inches across the short side and 11.9 inches along the long side fills the page.
        // One factor for both axes, the smaller, so that nothing on the page (a posture photograph, an
        // angle) is stretched: the raster keeps its proportions inside that box, from its top left.
        const double dpi = m_pixelsPerInch > 0 ? m_pixelsPerInch : 96;
        const bool portrait = m_pageHeight >= m_pageWidth;
        const double sx = m_pageWidth / (dpi * (portrait ? 10.0 : 11.9));
        const double sy = m_pageHeight / (dpi * (portrait ? 11.9 : 10.0));
        const double scale = std::min(sx, sy);
        const int k = m_imageCount + 1;
        const auto w = qint64(scale * bw);
        const auto h = qint64(scale * bh);
        const qint64 y = m_pageHeight - top - h;

        QByteArray image;
        line(image, "<< /Type /XObject");
        line(image, "/Subtype /Image");
        line(image, "/Width " + num(bw));
        line(image, "/Height " + num(bh));
        QByteArray data;
        if (jpeg) {
            data = jpegBytes(rgb);
            line(image, "/ColorSpace /DeviceRGB");
        } else {
            IndexedImage indexed = indexedImage(rgb);
            data = m_compress ? deflate(indexed.samples) : std::move(indexed.samples);
            line(image, "/ColorSpace [/Indexed /DeviceRGB 255 <" + indexed.palette + ">]");
        }
        line(image, "/BitsPerComponent 8");
        line(image, "/Length " + num(data.size()));
        line(image, "/Name /Im" + num(k));
        if (jpeg)
            line(image, "/Filter [/DCTDecode]");
        else if (m_compress)
            line(image, "/Filter [/FlateDecode]");
        line(image, ">>");
        line(image, "stream");
        image += data;
        data.clear();

        QFile file(imagePath(k));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw AppError(QStringLiteral("Não foi possível criar o arquivo temporário %1: %2")
                               .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        writeAll(file, image);
        if (!file.flush())
            throw AppError(QStringLiteral("Não foi possível gravar o arquivo temporário %1: %2")
                               .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        file.close();

        m_imageCount = k;
        line(m_pageContent, "q");
        line(m_pageContent, num(w) + " 0 0 " + num(h) + " " + num(left) + " " + num(y) + " cm");
        line(m_pageContent, "/Im" + num(k) + " Do");
        line(m_pageContent, "Q");
    } catch (...) {
        abandon();
        throw;
    }
}

void TPrintPDF::NewPage()
{
    requireOpen("NewPage");
    try {
        ++m_pageNumber;
        closeContentStream();
        openContentStream();
    } catch (...) {
        abandon();
        throw;
    }
}

void TPrintPDF::EndDoc()
{
    requireOpen("EndDoc");
    try {
        if (m_fileName.isEmpty()) throw AppError(QStringLiteral("O nome do arquivo PDF não foi informado."));
        closeContentStream();

        const int pages = m_pageNumber;
        const int images = m_imageCount;
        const int outlines = m_objectCount + 1; // 2P + 2
        const int firstFont = outlines + 1;
        const int pagesObject = outlines + 15;
        const int resources = outlines + 16;
        const int firstPage = resources + images + 1;
        const int catalog = resources + images + pages + 1;

        QByteArray obj;
        line(obj, num(outlines) + " 0 obj");
        line(obj, "<< /Type /Outlines");
        line(obj, "/Count 0");
        line(obj, ">>");
        line(obj, "endobj");
        appendObject(obj);

        for (int j = 0; j < 14; ++j) {
            obj.clear();
            line(obj, num(firstFont + j) + " 0 obj");
            line(obj, "<< /Type /Font");
            line(obj, "/Subtype /Type1");
            line(obj, "/Name /F" + num(j + 1));
            line(obj, QByteArray("/BaseFont /") + FontNames[j]);
            line(obj, "/Encoding /WinAnsiEncoding");
            line(obj, ">>");
            line(obj, "endobj");
            appendObject(obj);
        }

        obj.clear();
        line(obj, num(pagesObject) + " 0 obj");
        line(obj, "<< /Type /Pages");
        line(obj, "/Kids [");
        for (int i = 0; i < pages; ++i)
            line(obj, num(firstPage + i) + " 0 R");
        line(obj, "]");
        line(obj, "/Count " + num(pages));
        line(obj, ">>");
        line(obj, "endobj");
        appendObject(obj);

        obj.clear();
        line(obj, num(resources) + " 0 obj");
        line(obj, "<< /ProcSet [ /PDF /Text /ImageC]");
        line(obj, "/XObject << ");
        for (int k = 1; k <= images; ++k)
            line(obj, "/Im" + num(k) + " " + num(resources + k) + " 0 R");
        line(obj, ">>");
        line(obj, "/Font << ");
        for (int j = 0; j < 14; ++j)
            line(obj, "/F" + num(j + 1) + " " + num(firstFont + j) + " 0 R ");
        line(obj, ">>");
        line(obj, ">>");
        line(obj, "endobj");
        appendObject(obj);

        // From here the file is streamed: the images come one at a time from their staged files.
        QSaveFile out(m_fileName);
        if (!out.open(QIODevice::WriteOnly))
            throw AppError(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                               .arg(QDir::toNativeSeparators(m_fileName), out.errorString()));
        qint64 offset = m_output.size();
        writeAll(out, m_output);
        m_output.clear();

        for (int k = 1; k <= images; ++k) {
            m_offsets.append(offset);
            QByteArray head;
            line(head, num(resources + k) + " 0 obj");
            writeAll(out, head);
            offset += head.size();
            QFile staged(imagePath(k));
            if (!staged.open(QIODevice::ReadOnly))
                throw AppError(QStringLiteral("Não foi possível ler o arquivo temporário %1: %2")
                                   .arg(QDir::toNativeSeparators(staged.fileName()), staged.errorString()));
            const QByteArray bytes = staged.readAll();
            if (bytes.size() != staged.size())
                throw AppError(QStringLiteral("Não foi possível ler o arquivo temporário %1: %2")
                                   .arg(QDir::toNativeSeparators(staged.fileName()), staged.errorString()));
            staged.close();
            staged.remove();
            writeAll(out, bytes);
            offset += bytes.size();
            QByteArray tail("\r\n");
            line(tail, "endstream");
            line(tail, "endobj");
            writeAll(out, tail);
            offset += tail.size();
        }

        QByteArray rest;
        auto object = [&](const QByteArray& text) {
            m_offsets.append(offset + rest.size());
            rest += text;
        };
        for (int i = 0; i < pages; ++i) {
            obj.clear();
            line(obj, num(firstPage + i) + " 0 obj");
            line(obj, "<< /Type /Page");
            line(obj, "/Parent " + num(pagesObject) + " 0 R");
            line(obj, "/MediaBox [ 0 0 " + num(m_pageWidth) + " " + num(m_pageHeight) + "]");
            line(obj, "/Contents " + num(m_contentList.at(i)) + " 0 R");
            line(obj, "/Resources " + num(resources) + " 0 R");
            line(obj, ">>");
            line(obj, "endobj");
            object(obj);
        }
        obj.clear();
        line(obj, num(catalog) + " 0 obj");
        line(obj, "<< /Type /Catalog");
        line(obj, "/Pages " + num(pagesObject) + " 0 R");
        line(obj, "/Outlines " + num(outlines) + " 0 R");
        line(obj, ">>");
        line(obj, "endobj");
        object(obj);

        const qint64 xref = offset + rest.size();
        line(rest, "xref");
        line(rest, "0 " + num(catalog + 1));
        line(rest, "0000000000 65535 f");
        for (qint64 at : std::as_const(m_offsets))
            line(rest, num(at).rightJustified(10, '0') + " 00000 n");
        line(rest, "trailer");
        line(rest, "<< /Size " + num(catalog + 1));
        line(rest, "/Root " + num(catalog) + " 0 R");
        line(rest, "/Info 1 0 R");
        line(rest, ">>");
        line(rest, "startxref");
        line(rest, num(xref));
        line(rest, "%%EOF");
        writeAll(out, rest);

        if (!out.commit())
            throw AppError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                               .arg(QDir::toNativeSeparators(m_fileName), out.errorString()));
    } catch (...) {
        abandon();
        throw;
    }
    abandon();
}
