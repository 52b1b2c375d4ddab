/*
 * Tests TPrintPDF by writing small documents into a temporary folder and examining the results
 * twice: byte by byte through parsePdf(), and through qpdf, pdfinfo and pdftoppm. write() takes
 * the writer through BeginDoc, the drawings, NewPage between pages and EndDoc; readPdf() then
 * returns a ParsedPdf, whose error has to be checked before its objects are read. The expected
 * object numbers follow from the page count, and the rasters come from fixed seeds, so runs are
 * repeatable. initTestCase() must come first, because it redirects the temporary and current
 * folders that noTemporaryFiles() inspects.
 */
#include "core/AppError.h"
#include "exportar/PageImages.h"
#include "exportar/pdf/tnpdf.h"
#include "platform/imaging/PagePalette.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <array>
#include <cmath>
#include <zlib.h>

namespace {

// One drawing on a page: the raster and how it is drawn.
struct Drawing
{
    // The test tables fill these fields by position, as in {a4, true} or {raster, false, 10, 20},
    // so their order matters. left and top are points from the page's left and top edges, while
    // the raster is measured in pixels.
    QImage raster;
    bool jpeg = false;
    int left = 52;
    int top = 0;
};
using Pages = QList<QList<Drawing>>;

// A raster of flat square blocks: black, white, greys, saturated and mixed colours, so that the
// colour at the centre of each block survives scaling and JPEG's smoothing.
QImage blocks(int width, int height, int block = 20)
{
    QImage image(width, height, QImage::Format_RGB888);
    const QRgb fixed[] = {qRgb(0, 0, 0),    qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(200, 200, 200),
                          qRgb(255, 0, 0),  qRgb(0, 160, 0),     qRgb(0, 0, 255),     qRgb(230, 190, 150),
                          qRgb(90, 60, 40), qRgb(30, 200, 220),  qRgb(250, 240, 10),  qRgb(17, 17, 17)};
    // A fixed start value gives the same colours on every run. The generator advances for each
    // block, including those that take a fixed colour.
    quint32 seed = 12345;
    for (int by = 0; by * block < height; ++by)
        for (int bx = 0; bx * block < width; ++bx) {
            seed = seed * 1103515245u + 12345u;
            // Every third n takes a generated colour, the others an entry of the table. Block
            // (0,0) has n = 0 and is generated, block (1,0) has n = 1 and is white, block (0,1)
            // has n = 7 and takes fixed[7].
            const int n = by * 7 + bx;
            const QRgb c = n % 3 == 0
                               ? qRgb(int(seed >> 8) & 255, int(seed >> 16) & 255, int(seed >> 24) & 255)
                               : fixed[n % 12];
            // The last row and column of blocks are cut at the raster's edge: with a width of 50
            // the third block covers only x = 40 to 49.
            for (int y = by * block; y < qMin(height, (by + 1) * block); ++y)
                for (int x = bx * block; x < qMin(width, (bx + 1) * block); ++x)
                    image.setPixel(x, y, c);
        }
    return image;
}

QByteArray inflate(const QByteArray& data, qsizetype expected)
{
    // expected is the room given to zlib, not a required size: shorter data is cut to its true
    // length below, while longer data makes uncompress() fail and returns the marker text. The
    // minimum of one byte keeps the buffer non-empty when nothing is expected.
    QByteArray out(qMax<qsizetype>(expected, 1), Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())) != Z_OK)
        return "<not a zlib stream>";
    out.truncate(qsizetype(size));
    return out;
}

// The file taken apart along its own cross-reference table, checking the table and the trailer
// on the way; error is empty when every entry points at its object's number line.
struct ParsedPdf
{
    QByteArray bytes;
    QVector<qint64> offsets; // by object number; [0] unused
    qint64 xref = -1;
    // Counts the free entry 0 as well, so valid object numbers run from 1 to size - 1. A document
    // of 22 objects has size 23.
    int size = 0;
    QString error;

    // The object's bytes from its number line up to the next object (or the xref line).
    QByteArray object(int n) const
    {
        // An object ends where the next begins, and the last one at the xref line. This holds only
        // for ascending offsets, which parsePdf() checks before it calls object().
        const qint64 end = n + 1 < size ? offsets[n + 1] : xref;
        return bytes.mid(offsets[n], end - offsets[n]);
    }
    // The object's lines between the number line and "endobj".
    QByteArray inner(int n) const
    {
        const QByteArray o = object(n);
        const qsizetype start = o.indexOf("\r\n") + 2;
        // The 8 bytes taken off are "endobj" and its line end; the line end before them stays. "3
        // 0 obj\r\n8\r\nendobj\r\n" therefore gives "8\r\n", and expected texts compared with
        // inner() have to end in "\r\n" too.
        return o.mid(start, o.size() - start - 8);
    }
    // Stream data of an object whose dictionary ends with ">>" and "stream" lines.
    QByteArray streamData(int n, bool crlfBeforeEnd) const
    {
        const QByteArray o = object(n);
        // The first match is the keyword after the dictionary, so the binary data behind it cannot
        // mislead the search. The end is checked against a fixed tail instead of being searched
        // for, since compressed data may contain any bytes.
        const qsizetype start = o.indexOf("stream\r\n") + 8;
        // Image objects have a line end between data and "endstream", page contents have none.
        // With the wrong flag the result is two bytes too long or the marker text comes back, and
        // comparisons with /Length fail.
        const QByteArray tail = crlfBeforeEnd ? "\r\nendstream\r\nendobj\r\n" : "endstream\r\nendobj\r\n";
        if (!o.endsWith(tail)) return "<no endstream>";
        return o.mid(start, o.size() - start - tail.size());
    }
    // Names an object by how its inner text starts. Info, contents, lengths and resources carry no
    // /Type and are told by their first key or digit; images are tested before the general
    // pattern, which would call them "XObject". Anything else without a /Type gives "?", so it
    // shows up in the order comparison.
    QString kind(int n) const
    {
        const QByteArray in = inner(n);
        if (in.startsWith("<<\r\n/Producer")) return "Info";
        if (in.startsWith("<< /Length")) return "Content";
        if (!in.isEmpty() && in.at(0) >= '0' && in.at(0) <= '9') return "Length";
        if (in.startsWith("<< /Type /XObject")) return "Image";
        if (in.startsWith("<< /ProcSet")) return "Resources";
        const QRegularExpression type(QStringLiteral("^<< /Type /(\\w+)"));
        const auto m = type.match(QString::fromLatin1(in.left(40)));
        return m.hasMatch() ? m.captured(1) : QStringLiteral("?");
    }
};

// Accepts just the exact layout the writer is meant to produce, down to line ends and single
// spaces, and is no general PDF reader. The checks build on each other: first the tail and the
// xref position, then the table, the trailer, and last the objects the table points at.
ParsedPdf parsePdf(const QByteArray& bytes)
{
    ParsedPdf pdf;
    pdf.bytes = bytes;
    // Returns what was filled in so far, so after an error size and offsets may be incomplete.
    auto fail = [&](const QString& why) {
        pdf.error = why;
        return pdf;
    };
    if (!bytes.startsWith("%PDF-1.4\r\n")) return fail("header");
    // Searches from the end, because the same text could also occur inside a stream.
    const qsizetype sx = bytes.lastIndexOf("\r\nstartxref\r\n");
    if (sx < 0) return fail("no startxref");
    // 13 is the length of "\r\nstartxref\r\n", which puts numberStart on the first digit of the
    // offset.
    const qsizetype numberStart = sx + 13;
    const qsizetype numberEnd = bytes.indexOf("\r\n", numberStart);
    pdf.xref = bytes.mid(numberStart, numberEnd - numberStart).toLongLong();
    if (bytes.mid(numberEnd) != "\r\n%%EOF\r\n") return fail("end of file");
    if (bytes.mid(pdf.xref, 6) != "xref\r\n") return fail("startxref does not point at the xref line");
    // Position 0 is ruled out first, as the byte before it would be read at -1.
    if (pdf.xref == 0 || bytes.at(pdf.xref - 1) != '\n') return fail("xref not at a line start");
    qsizetype at = pdf.xref + 6;
    qsizetype eol = bytes.indexOf("\r\n", at);
    const QByteArray subsection = bytes.mid(at, eol - at);
    if (!subsection.startsWith("0 ")) return fail("subsection");
    pdf.size = subsection.mid(2).toInt();
    at = eol + 2;
    if (bytes.mid(at, 20) != "0000000000 65535 f\r\n") return fail("free entry");
    pdf.offsets.resize(pdf.size);
    for (int n = 1; n < pdf.size; ++n) {
        // Each entry has 20 bytes: ten digits of offset, a space, five digits of generation, a
        // space, the letter and a two-byte line end. at stays on entry 0, so entry n begins 20 * n
        // bytes further on.
        const QByteArray entry = bytes.mid(at + 20 * n, 20);
        if (entry.size() != 20 || entry.mid(10) != " 00000 n\r\n")
            return fail(QStringLiteral("entry %1").arg(n));
        pdf.offsets[n] = entry.left(10).toLongLong();
    }
    // Fixes the Info object as number 1 and the Catalog as the last object: with size 23 the root
    // has to be 22.
    const QByteArray trailer = "trailer\r\n<< /Size " + QByteArray::number(pdf.size) + "\r\n/Root " +
                               QByteArray::number(pdf.size - 1) +
                               " 0 R\r\n/Info 1 0 R\r\n>>\r\nstartxref\r\n";
    if (bytes.mid(at + 20 * pdf.size, trailer.size()) != trailer) return fail("trailer");
    // The expected trailer text ends with the startxref line, so its end has to meet the number
    // found from the back of the file. The forward and backward readings thereby confirm each
    // other.
    if (at + 20 * pdf.size + trailer.size() != numberStart) return fail("bytes after the trailer");
    // A second pass, because object(n) needs the offset of object n + 1.
    for (int n = 1; n < pdf.size; ++n) {
        const qint64 o = pdf.offsets[n];
        // Also demands an offset above 0 for the first object, which the look at the byte before
        // it relies on.
        if (o <= (n > 1 ? pdf.offsets[n - 1] : 0))
            return fail(QStringLiteral("object %1 out of order").arg(n));
        if (bytes.at(o - 1) != '\n') return fail(QStringLiteral("object %1 not at a line start").arg(n));
        if (!bytes.mid(o).startsWith(QByteArray(QByteArray::number(n) + " 0 obj\r\n")))
            return fail(QStringLiteral("entry %1 does not point at its number line").arg(n));
        // Since object(n) reaches to the next offset, stray bytes between two objects are caught
        // here as well.
        if (!pdf.object(n).endsWith("\r\nendobj\r\n")) return fail(QStringLiteral("object %1 end").arg(n));
    }
    return pdf;
}

QStringList kinds(const ParsedPdf& pdf)
{
    QStringList out;
    for (int n = 1; n < pdf.size; ++n)
        out << pdf.kind(n);
    return out;
}

QStringList expand(const QString& compact)
{
    // "Font*14" stands for fourteen "Font" entries.
    QStringList out;
    // An item without a star counts once.
    for (const QString& item : compact.split(' ', Qt::SkipEmptyParts)) {
        const qsizetype star = item.indexOf('*');
        const int times = star < 0 ? 1 : item.mid(star + 1).toInt();
        for (int i = 0; i < times; ++i)
            out << item.left(star < 0 ? item.size() : star);
    }
    return out;
}

// An exit code of -1 stands for a tool that crashed or did not finish in time.
struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
};

ToolResult runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    // Diagnostics land in out together with normal output, so failed checks can print them and
    // independentReaders() can demand that pdftoppm says nothing at all.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

// The 256 colours of an indexed image object, read from its colour space.
QList<QRgb> paletteOf(const ParsedPdf& pdf, int n)
{
    // The table is written as RRGGBB hex groups with a space after each, so the split leaves an
    // empty last item that is skipped. The alpha byte is set to make the values comparable with
    // qRgb() and QImage::pixel().
    const QByteArray in = pdf.inner(n);
    const QByteArray open = "/ColorSpace [/Indexed /DeviceRGB 255 <";
    const qsizetype start = in.indexOf(open) + open.size();
    const QList<QByteArray> entries = in.mid(start, in.indexOf(">]", start) - start).split(' ');
    QList<QRgb> palette;
    for (const QByteArray& entry : entries)
        if (!entry.isEmpty()) palette.append(0xFF000000u | entry.toUInt(nullptr, 16));
    return palette;
}

// The indexed image's colour table as the PDF carries it: 256 entries, black after its own.
QList<QRgb> pdfPalette(const QImage& raster)
{
    // The expected colours come from the palette code itself, so comparisons with this list test
    // how the table is written, not which colours are chosen.
    QList<QRgb> palette = imaging::toPagePalette(raster).colorTable();
    palette.resize(256, qRgb(0, 0, 0));
    return palette;
}

// An A4 page raster with a posture photograph: a client in skin tones lit from one side, dark hair,
// a grey-blue wall, sensor noise; a plumb line across it and a caption below, as reports show them.
QImage skinPhotographPage(const QRect& photo)
{
    QImage page(794, 1123, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(photo.topLeft(), photo.bottomLeft());
    wall.setColorAt(0, QColor(206, 211, 216));
    wall.setColorAt(1, QColor(148, 150, 157));
    p.fillRect(photo, wall);
    p.setPen(Qt::NoPen);
    // The figure has fixed page coordinates and does not follow photo, so the caller's rectangle
    // has to enclose it. With (100, 100, 560, 800) the photograph reaches down to y = 899 and the
    // trunk ends at 850.
    QRadialGradient trunk(QPointF(380, 560), 300, QPointF(330, 480));
    trunk.setColorAt(0, QColor(241, 206, 184));
    trunk.setColorAt(0.6, QColor(214, 165, 135));
    trunk.setColorAt(1, QColor(150, 100, 78));
    p.setBrush(trunk);
    p.drawRoundedRect(QRectF(250, 330, 260, 520), 70, 70);
    QRadialGradient face(QPointF(380, 250), 100, QPointF(350, 225));
    face.setColorAt(0, QColor(238, 200, 176));
    face.setColorAt(1, QColor(178, 122, 96));
    p.setBrush(face);
    p.drawEllipse(QPointF(380, 250), 72, 90);
    p.setBrush(QColor(58, 40, 30));
    // Qt counts these angles in sixteenths of a degree; 180 * 16 draws the upper half as hair.
    p.drawChord(QRectF(306, 158, 148, 120), 0, 180 * 16);
    // The painter has to let go of the page before its pixels are edited directly. It starts again
    // after the noise, so the line and the caption stay flat in colour.
    p.end();
    quint32 seed = 2024;
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = photo.left(); x <= photo.right(); ++x) {
            seed = seed * 1103515245u + 12345u;
            // The top byte modulo 11, less 5, gives a shift from -5 to 5. All three channels get
            // the same shift, so the noise changes brightness and hardly hue.
            const int n = int(seed >> 24) % 11 - 5;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255),
                           qBound(0, qBlue(c) + n, 255));
        }
    }
    p.begin(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(380, photo.top() + 10, 380, photo.bottom() - 10);
    p.setPen(Qt::black);
    QFont caption(QStringLiteral("Liberation Sans"));
    caption.setPixelSize(14);
    p.setFont(caption);
    p.drawText(QPointF(photo.left(), photo.bottom() + 30), QStringLiteral("Face Ventral"));
    return page;
}

// Straight-line distance in RGB: one step off in all three channels gives about 1.7, black against
// white about 442.
double distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return std::sqrt(double(dr * dr + dg * dg + db * db));
}

} // namespace

// The slots share only the folders set up by initTestCase(). Each makes its own writer, and files
// stay in m_work until the end, so slots that check a file's absence or replacement use names of
// their own.
class TestPrintPDF : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QString m_tempRoot; // the writers' temporary folders go here
    QString m_cwd;      // the process works here: no staged image may appear in it

    // Without reuse the document gets a fresh writer; with it, state left from an earlier document
    // would show. Returns the path as the writer reports it.
    QString write(const Pages& pages, const QString& name, bool compress = true, TPrintPDF* reuse = nullptr)
    {
        TPrintPDF own;
        TPrintPDF& pdf = reuse ? *reuse : own;
        pdf.setFileName(m_work.filePath(name));
        pdf.setCompress(compress);
        pdf.BeginDoc();
        for (int i = 0; i < pages.size(); ++i) {
            for (const Drawing& d : pages[i]) {
                if (d.jpeg)
                    pdf.DrawJpegImage(d.left, d.top, d.raster);
                else
                    pdf.DrawIndexedImage(d.left, d.top, d.raster);
            }
            // BeginDoc() already opens page 1, so NewPage() is called only between pages.
            // Pages{{}} gives one blank page, and a list of three gives two calls.
            if (i + 1 < pages.size()) pdf.NewPage();
        }
        pdf.EndDoc();
        return pdf.FileName();
    }

    static ParsedPdf readPdf(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return parsePdf(f.readAll());
    }

    bool noTemporaryFiles() const
    {
        // Nothing at all may remain in the temporary folder, hidden entries included, while the
        // working folder is searched just for staged images by name.
        return QDir(m_tempRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty() &&
               QDir(m_cwd).entryList({"~tmpim*"}, QDir::AllEntries | QDir::Hidden).isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        m_tempRoot = m_work.filePath("tmp");
        m_cwd = m_work.filePath("cwd");
        QVERIFY(QDir().mkpath(m_tempRoot));
        QVERIFY(QDir().mkpath(m_cwd));
        // Qt takes its temporary path from TMPDIR on Unix, so folders made from here on land in
        // m_tempRoot. m_work was created before this and is not affected.
        qputenv("TMPDIR", QFile::encodeName(m_tempRoot));
        QVERIFY(QDir::setCurrent(m_cwd));
        // A missing tool fails the run instead of skipping: a failure in initTestCase() stops Qt
        // Test before the other slots, so no result can look complete without the outside readers.
        for (const char* tool : {"qpdf", "pdfinfo", "pdftoppm"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is needed (packages qpdf, poppler-utils)").arg(tool)));
    }

    void defaults()
    {
        TPrintPDF pdf;
        // Sizes are in points, 72 to the inch: 8.5 by 11 inches. The media boxes expected in the
        // other slots rest on these defaults.
        QCOMPARE(pdf.PageWidth(), 612);
        QCOMPARE(pdf.PageHeight(), 792);
        QCOMPARE(pdf.LineWidth(), 1);
        QVERIFY(pdf.Compress());
        QCOMPARE(pdf.PixelsPerInch(), 96);
        QCOMPARE(pdf.Font().Name, 4);
        QCOMPARE(pdf.Font().Size, 12);
        QVERIFY(pdf.FileName().isEmpty() && pdf.TITLE().isEmpty() && pdf.Producer().isEmpty());
        QVERIFY(!pdf.isOpen());
    }

    // Nothing drawn: the whole file up to the cross-reference table, byte for byte.
    void emptyDocument()
    {
        TPrintPDF pdf;
        pdf.setFileName(m_work.filePath("empty.PDF"));
        pdf.BeginDoc();
        QCOMPARE(pdf.PageNumber(), 1);
        pdf.EndDoc();
        QVERIFY(!pdf.isOpen());
        const ParsedPdf parsed = readPdf(pdf.FileName());
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        // 22 objects and the free entry: Info, one content with its length, Outlines, 14 fonts,
        // Pages, Resources, Page and Catalog.
        QCOMPARE(parsed.size, 23);

        QByteArray expected =
            "%PDF-1.4\r\n1 0 obj\r\n<<\r\n/Producer ()\r\n/Author ()\r\n/CreationDate (D:DATE)\r\n"
            "/Creator ()\r\n/Keywords ()\r\n/Subject ()\r\n/Title ()\r\n/ModDate ()\r\n>>\r\n"
            "endobj\r\n";
        expected += "2 0 obj\r\n<< /Length 3 0 R\r\n/Filter [/FlateDecode]\r\n >>\r\nstream\r\n";
        // Even an empty content is a complete zlib stream. It takes eight bytes, which is the
        // number the length object after it has to hold.
        expected += QByteArray::fromHex("789c030000000001") + "endstream\r\nendobj\r\n";
        expected += "3 0 obj\r\n8\r\nendobj\r\n";
        expected += "4 0 obj\r\n<< /Type /Outlines\r\n/Count 0\r\n>>\r\nendobj\r\n";
        const char* fonts[] = {"Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                               "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
                               "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
                               "Symbol",      "ZapfDingbats"};
        for (int j = 1; j <= 14; ++j)
            expected += QByteArray::number(4 + j) +
                        " 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F" + QByteArray::number(j) +
                        "\r\n/BaseFont /" + fonts[j - 1] +
                        "\r\n/Encoding /WinAnsiEncoding\r\n>>\r\nendobj\r\n";
        expected += "19 0 obj\r\n<< /Type /Pages\r\n/Kids [\r\n21 0 R\r\n]\r\n/Count 1\r\n>>\r\nendobj\r\n";
        expected += "20 0 obj\r\n<< /ProcSet [ /PDF /Text /ImageC]\r\n/XObject << \r\n>>\r\n/Font << \r\n";
        for (int j = 1; j <= 14; ++j)
            expected += "/F" + QByteArray::number(j) + " " + QByteArray::number(4 + j) + " 0 R \r\n";
        expected += ">>\r\n>>\r\nendobj\r\n";
        expected +=
            "21 0 obj\r\n<< /Type /Page\r\n/Parent 19 0 R\r\n/MediaBox [ 0 0 612 792]\r\n/Contents 2 0 R\r\n"
            "/Resources 20 0 R\r\n>>\r\nendobj\r\n";
        expected += "22 0 obj\r\n<< /Type /Catalog\r\n/Pages 19 0 R\r\n/Outlines 4 0 R\r\n>>\r\nendobj\r\n";

        // Stops at the xref line, since parsePdf() has already checked everything from there on.
        QByteArray actual = parsed.bytes.left(parsed.xref);
        // The creation date is the one part that changes between runs. Its 14 digits are checked
        // as local time within two minutes of now, then replaced by a fixed word so the rest can
        // be compared exactly.
        const qsizetype date = actual.indexOf("(D:") + 3;
        const QByteArray stamp = actual.mid(date, 14);
        QVERIFY2(QRegularExpression("^\\d{14}$").match(QString::fromLatin1(stamp)).hasMatch(),
                 stamp.constData());
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(stamp), "yyyyMMddHHmmss");
        QVERIFY(when.isValid());
        QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTime())) < 120);
        actual.replace(date, 14, "DATE");
        QCOMPARE(actual, expected);
        QVERIFY(noTemporaryFiles());
    }

    // Object order and numbering, the page tree and the content stream of each page.
    void layout_data()
    {
        QTest::addColumn<Pages>("pages");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QByteArrayList>("pagesAndResources"); // inner lines of Pages and Resources
        QTest::addColumn<QByteArrayList>("operators");         // inflated content of each page

        // At 96 pixels per inch this is an A4 page. The factor to points is 612 / 960 = 0.6375,
        // giving 506.2 x 715.9, cut to 506 x 715. PDF measures from the bottom edge, so a top of 0
        // becomes 792 - 715 = 77 in the "cm" line.
        const QImage a4 = blocks(794, 1123, 100);
        const QByteArray fontRefs = [] {
            QByteArray refs;
            for (int j = 1; j <= 14; ++j)
                refs += "/F" + QByteArray::number(j) + " " + QByteArray::number(4 + j) + " 0 R \r\n";
            return refs;
        }();
        QTest::newRow("one A4 page")
            << Pages{{{a4}}}
            << expand("Info Content Length Outlines Font*14 Pages Resources Image Page "
                      "Catalog")
            << QByteArrayList{"<< /Type /Pages\r\n/Kids [\r\n22 0 R\r\n]\r\n/Count 1\r\n>>\r\n",
                              "<< /ProcSet [ /PDF /Text /ImageC]\r\n/XObject << \r\n"
                              "/Im1 21 0 R\r\n>>\r\n/Font << \r\n" +
                                  fontRefs + ">>\r\n>>\r\n"}
            << QByteArrayList{"q\r\n506 0 0 715 52 77 cm\r\n/Im1 Do\r\nQ\r\n"};

        // Two pages: contents 2 and 4, lengths 3 and 5, Outlines 6, fonts 7-20, Pages 21 with
        // kids 25 and 26, Resources 22, images 23 and 24, Catalog 27.
        const QByteArray fontRefs2 = [] {
            QByteArray refs;
            for (int j = 1; j <= 14; ++j)
                refs += "/F" + QByteArray::number(j) + " " + QByteArray::number(6 + j) + " 0 R \r\n";
            return refs;
        }();
        QTest::newRow("two pages")
            << Pages{{{a4, true}}, {{blocks(160, 100), false, 10, 20}}}
            << expand("Info Content Length Content Length Outlines Font*14 Pages Resources Image Image Page "
                      "Page "
                      "Catalog")
            << QByteArrayList{"<< /Type /Pages\r\n/Kids [\r\n25 0 R\r\n26 0 R\r\n]\r\n/Count 2\r\n>>\r\n",
                              "<< /ProcSet [ /PDF /Text /ImageC]\r\n/XObject << \r\n/Im1 23 0 R\r\n/Im2 24 0 "
                              "R\r\n"
                              ">>\r\n/Font << \r\n" +
                                  fontRefs2 + ">>\r\n>>\r\n"}
            << QByteArrayList{"q\r\n506 0 0 715 52 77 cm\r\n/Im1 Do\r\nQ\r\n",
                              // 160 x 100 pixels: 102 x 63 points, 20 below the top edge
                              "q\r\n102 0 0 63 10 709 cm\r\n/Im2 Do\r\nQ\r\n"};

        // Both images share the one content stream of page 1, and page 2 still gets a content
        // object that inflates to nothing. The 40 x 40 raster becomes 25 x 25 points, and 400
        // below the top edge gives 792 - 400 - 25 = 367.
        QTest::newRow("two images on page 1, none on page 2")
            << Pages{{{blocks(96, 119), false, 0, 0}, {blocks(40, 40), true, 300, 400}}, {}}
            << expand("Info Content Length Content Length Outlines Font*14 Pages Resources Image Image Page "
                      "Page "
                      "Catalog")
            << QByteArrayList{"<< /Type /Pages\r\n/Kids [\r\n25 0 R\r\n26 0 R\r\n]\r\n/Count 2\r\n>>\r\n",
                              "<< /ProcSet [ /PDF /Text /ImageC]\r\n/XObject << \r\n/Im1 23 0 R\r\n/Im2 24 0 "
                              "R\r\n"
                              ">>\r\n/Font << \r\n" +
                                  fontRefs2 + ">>\r\n>>\r\n"}
            << QByteArrayList{
                   "q\r\n61 0 0 75 0 717 cm\r\n/Im1 Do\r\nQ\r\nq\r\n25 0 0 25 300 367 cm\r\n/Im2 Do\r\nQ\r\n",
                   ""};
    }

    void layout()
    {
        QFETCH(Pages, pages);
        QFETCH(QStringList, order);
        QFETCH(QByteArrayList, pagesAndResources);
        QFETCH(QByteArrayList, operators);

        const ParsedPdf pdf = readPdf(write(pages, QStringLiteral("layout.PDF")));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(kinds(pdf), order);
        const int p = int(pages.size());
        // The number of the Pages object: Info, two objects for each page, Outlines and 14 fonts
        // come before it. One page gives 19, two pages give 21; Resources and then the images
        // follow directly.
        const int g = 2 * p + 2 + 15;
        QCOMPARE(pdf.inner(g), pagesAndResources[0]);
        QCOMPARE(pdf.inner(g + 1), pagesAndResources[1]);

        for (int i = 0; i < p; ++i) {
            // Contents and lengths alternate from object 2 on, so page index i has its content at
            // 2 * i + 2 and the length right after it.
            const int c = 2 * i + 2;
            const QByteArray data = pdf.streamData(c, false);
            QCOMPARE(pdf.inner(c + 1), QByteArray::number(data.size()) + "\r\n");
            QVERIFY(
                pdf.inner(c).startsWith(QByteArray("<< /Length " + QByteArray::number(c + 1) +
                                                   " 0 R\r\n/Filter [/FlateDecode]\r\n >>\r\nstream\r\n")));
            // 4096 is only an upper limit for the operators, which are far shorter.
            QCOMPARE(inflate(data, 4096), operators[i]);
            // Page object: its content, the shared resources and the media box.
            const int pageObject = pdf.size - 1 - p + i;
            QCOMPARE(pdf.inner(pageObject), "<< /Type /Page\r\n/Parent " + QByteArray::number(g) +
                                                " 0 R\r\n/MediaBox [ 0 0 612 792]\r\n/Contents " +
                                                QByteArray::number(c) + " 0 R\r\n/Resources " +
                                                QByteArray::number(g + 1) + " 0 R\r\n>>\r\n");
        }

        // Image objects, in drawing order: exact dictionaries, and their data decodes to the raster.
        int k = 0;
        for (const auto& page : pages)
            for (const Drawing& d : page) {
                // Counts through the whole document without restarting on a new page, because
                // image names and object numbers do the same.
                ++k;
                const int n = g + 1 + k;
                const QByteArray data = pdf.streamData(n, true);
                const QImage& r = d.raster;
                QByteArray dict = "<< /Type /XObject\r\n/Subtype /Image\r\n/Width " +
                                  QByteArray::number(r.width()) + "\r\n/Height " +
                                  QByteArray::number(r.height()) + "\r\n";
                if (d.jpeg) {
                    dict += "/ColorSpace /DeviceRGB\r\n";
                } else {
                    dict += "/ColorSpace [/Indexed /DeviceRGB 255 <";
                    // The mask drops the alpha byte and the padding keeps leading zeros: qRgb(0,
                    // 160, 0) has to appear as "00A000 ".
                    for (const QRgb c : pdfPalette(r))
                        dict += QByteArray::number(c & 0xFFFFFF, 16).toUpper().rightJustified(6, '0') + " ";
                    dict += ">]\r\n";
                }
                // Images carry their length as a number in the dictionary, unlike page contents,
                // which refer to a separate object.
                dict += "/BitsPerComponent 8\r\n/Length " + QByteArray::number(data.size()) +
                        "\r\n/Name /Im" + QByteArray::number(k) + "\r\n/Filter [/" +
                        (d.jpeg ? "DCTDecode" : "FlateDecode") + "]\r\n>>\r\nstream\r\n";
                QVERIFY(pdf.inner(n).startsWith(dict));
                if (d.jpeg) {
                    // FF D8 opens a JPEG file, and FF C0 marks a baseline frame; a progressive one
                    // would have FF C2.
                    QVERIFY(data.startsWith("\xFF\xD8"));
                    QVERIFY2(data.contains("\xFF\xC0"), "baseline frame");
                    const QImage decoded = QImage::fromData(data, "JPEG");
                    QCOMPARE(decoded.size(), r.size());
                    // The dictionary declares DeviceRGB, so the decoded picture must still have
                    // colour.
                    QVERIFY(!decoded.isGrayscale());
                } else {
                    // One byte for each pixel, with no padding at the end of a row. The expected
                    // size is exact here, so surplus samples would make inflate() fail.
                    const QByteArray samples = inflate(data, qsizetype(r.width()) * r.height());
                    QCOMPARE(samples.size(), qsizetype(r.width()) * r.height());
                    // First row's first and last pixels, last row's last pixel, by the palette: a
                    // raster of few colours keeps them exactly.
                    const QList<QRgb> pal = paletteOf(pdf, n);
                    for (const QPoint at :
                         {QPoint(0, 0), QPoint(r.width() - 1, 0), QPoint(r.width() - 1, r.height() - 1)})
                        QCOMPARE(pal[quint8(samples.at(qsizetype(at.y()) * r.width() + at.x()))],
                                 r.pixel(at));
                }
            }
        QVERIFY(noTemporaryFiles());
    }

    // Without compression the streams hold the operators and the palette indices as they are.
    void uncompressed()
    {
        // 50 x 30 pixels times 0.6375 is 31.9 x 19.1, so 31 x 19 points, and 792 - 19 = 773 is the
        // lower edge expected below.
        const QImage raster = blocks(50, 30);
        const ParsedPdf pdf = readPdf(write({{{raster}}, {{raster, true}}}, "plain.PDF", false));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.size, 28);
        QCOMPARE(pdf.inner(2),
                 "<< /Length 3 0 R\r\n >>\r\nstream\r\nq\r\n31 0 0 19 52 773 cm\r\n/Im1 Do\r\nQ\r\n"
                 "endstream\r\n");
        // The four operator lines have 3, 21, 9 and 3 bytes with their line ends. The count runs
        // right up to "endstream", which has no line end of its own before it.
        QCOMPARE(pdf.inner(3), "36\r\n");
        const QByteArray indexed = pdf.inner(23);
        QVERIFY(!indexed.contains("/Filter"));
        QCOMPARE(pdf.streamData(23, true).size(), 50 * 30);
        QVERIFY(indexed.contains("/Length 1500\r\n/Name /Im1\r\n>>\r\nstream\r\n"));
        // Turning compression off affects contents and indexed images; a JPEG stream still needs
        // its filter to be decoded.
        QVERIFY(pdf.inner(24).contains("/Filter [/DCTDecode]"));
    }

    // The 8-bit bitmap export and the indexed PDF image give every pixel the same palette index.
    void bitmapAndPdfAgree()
    {
        // Near-greys in every shade (where palettes round differently) and scattered colours; an
        // odd width so the bitmap's rows are padded.
        QImage raster(257, 96, QImage::Format_RGB888);
        quint32 seed = 777;
        for (int y = 0; y < raster.height(); ++y)
            for (int x = 0; x < raster.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                // Over the rows tint runs from -4 to 4, so the upper 48 rows hold greys leaning
                // slightly to one colour or another. The lower 48 rows are scattered colours that
                // push the count past 256.
                const int v = x % 256, tint = y % 9 - 4;
                raster.setPixel(
                    x, y,
                    y < 48 ? qRgb(qBound(0, v + tint, 255), v, qBound(0, v - tint / 2, 255))
                           : qRgb(int(seed >> 8) & 255, int(seed >> 16) & 255, int(seed >> 24) & 255));
            }
        // Written without compression so that the samples can be read straight from the stream. In
        // a document of one page the first image is object 21.
        const ParsedPdf pdf = readPdf(write({{{raster}}}, "agree.PDF", false));
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        const QByteArray samples = pdf.streamData(21, true);
        QCOMPARE(samples.size(), qsizetype(raster.width()) * raster.height());

        const QByteArray bmp =
            pageimages::bitmapFile(pageimages::toPixelFormat(raster, TPixelFormat::pf8bit));
        // The bitmap is read by the fixed offsets of its headers: bits per pixel at 28, colours
        // used at 46, the start of the pixels at 10. The colour table begins at 54, after headers
        // of 14 and 40 bytes.
        QCOMPARE(qFromLittleEndian<quint16>(bmp.constData() + 28), quint16(8));
        // More colours than a palette holds, so both went through the median cut and the dithering.
        const QList<QRgb> pal = paletteOf(pdf, 21);
        QCOMPARE(pal.size(), 256);
        QCOMPARE(qFromLittleEndian<quint32>(bmp.constData() + 46), quint32(256));
        for (int i = 0; i < 256; ++i) {
            const auto* entry = reinterpret_cast<const uchar*>(bmp.constData()) + 54 + 4 * i;
            // Bitmap table entries are stored blue, green, red and a spare byte, hence the
            // reversed indices.
            QCOMPARE(qRgb(entry[2], entry[1], entry[0]), pal[i]);
        }
        const quint32 pixels = qFromLittleEndian<quint32>(bmp.constData() + 10);
        // Rows are filled up to a multiple of four bytes: 257 pixels take 260.
        const int stride = (raster.width() + 3) & ~3;
        int differing = 0;
        for (int y = 0; y < raster.height(); ++y) {
            // The bitmap stores its rows from the bottom up, so raster row 0 is the last of the
            // 96; the PDF samples run from the top down.
            const char* row = bmp.constData() + pixels + qsizetype(raster.height() - 1 - y) * stride;
            // Differences are counted before anything is reported, so a failure shows whether a
            // few pixels or most of them disagree.
            for (int x = 0; x < raster.width(); ++x)
                if (row[x] != samples.at(qsizetype(y) * raster.width() + x)) ++differing;
        }
        QCOMPARE(differing, 0);
    }

    // A page wider than tall takes the 11.9 inches across and the 10 inches down, the raster keeping
    // its proportions inside them.
    void landscapePage()
    {
        TPrintPDF pdf;
        pdf.setPageWidth(792);
        pdf.setPageHeight(612);
        pdf.setFileName(m_work.filePath("landscape.PDF"));
        pdf.BeginDoc();
        // The factor is the smaller of 792 / 1142.4 and 612 / 960, which is again 0.6375. 1123 x
        // 794 pixels become 715 x 506 points, and the lower edge lies at 612 - 506 = 106.
        pdf.DrawIndexedImage(0, 0, blocks(1123, 794, 100));
        pdf.EndDoc();
        const ParsedPdf parsed = readPdf(pdf.FileName());
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QCOMPARE(inflate(parsed.streamData(2, false), 4096), "q\r\n715 0 0 506 0 106 cm\r\n/Im1 Do\r\nQ\r\n");
        QVERIFY(parsed.inner(22).contains("/MediaBox [ 0 0 792 612]"));
        const ToolResult info = runTool("pdfinfo", {pdf.FileName()});
        QVERIFY2(info.out.contains("792 x 612 pts"), info.out.constData());
    }

    // A circle on the page raster prints as a circle, as poppler renders it, on either orientation.
    void aCircleStaysRound_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("pageHeight");
        QTest::newRow("portrait") << 612 << 792;
        QTest::newRow("landscape") << 792 << 612;
    }
    void aCircleStaysRound()
    {
        QFETCH(int, pageWidth);
        QFETCH(int, pageHeight);
        QImage raster(600, 600, QImage::Format_RGB32);
        raster.fill(Qt::white);
        {
            // The inner block ends the painter before the raster is handed to the writer.
            QPainter p(&raster);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::black);
            p.drawEllipse(QRectF(50, 50, 500, 500));
        }
        TPrintPDF pdf;
        pdf.setPageWidth(pageWidth);
        pdf.setPageHeight(pageHeight);
        pdf.setFileName(m_work.filePath("circle.PDF"));
        pdf.BeginDoc();
        pdf.DrawIndexedImage(20, 20, raster);
        pdf.EndDoc();
        const QString prefix = m_work.filePath("circle");
        // At 72 dots per inch a pixel of the rendering is one point of the page. Without a format
        // option pdftoppm writes PPM.
        const ToolResult render = runTool("pdftoppm", {"-r", "72", "-singlefile", pdf.FileName(), prefix});
        QVERIFY2(render.exitCode == 0, render.out.constData());
        const QImage page(prefix + ".ppm");
        QVERIFY(!page.isNull());
        // Starts as a null rectangle, which a union ignores, so dark grows to the bounds of the
        // dark pixels alone.
        QRect dark;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) dark |= QRect(x, y, 1, 1);
        // Without this check a blank rendering would pass, its width and height both being 0. The
        // circle should measure about 500 * 0.6375 = 318 pixels.
        QVERIFY(dark.width() > 100);
        // Two pixels of slack cover the rounding of the drawn size to whole points and the soft
        // edge of the circle.
        QVERIFY2(qAbs(dark.width() - dark.height()) <= 2,
                 qPrintable(QStringLiteral("%1 x %2").arg(dark.width()).arg(dark.height())));
    }

    // A posture photograph in skin tones keeps its colours in the indexed PDF, as poppler draws it:
    // the mean colour of every small patch of the photograph stays close to the source's. (A fixed
    // palette of evenly spaced colours turned skin orange and the hair green: a mean error of 11.)
    void aSkinTonedPhotographKeepsItsColours()
    {
        const QRect photo(100, 100, 560, 800);
        const QImage raster = skinPhotographPage(photo);
        const QString file = write({{{raster}}}, "skin.PDF");
        const int dpi = 144; // every source pixel covers a pixel or more of the rendering
        const QString prefix = m_work.filePath("skin");
        const ToolResult render =
            runTool("pdftoppm", {"-r", QString::number(dpi), "-singlefile", file, prefix});
        QVERIFY2(render.exitCode == 0, render.out.constData());
        const QImage page = QImage(prefix + ".ppm").convertToFormat(QImage::Format_RGB32);
        QVERIFY(!page.isNull());
        // The raster fills 506 x 715 points from 52 points off the left edge, at the top.
        const double sx = 506.0 / raster.width() * dpi / 72, sy = 715.0 / raster.height() * dpi / 72;
        const double left = 52.0 * dpi / 72;
        // Mean colours over a patch of the rendering: as drawn, and the source pixels under it.
        const auto means = [&](const QRect& area) {
            std::array<double, 6> sum{};
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb seen = page.pixel(x, y);
                    // Maps the centre of a rendered pixel back to the raster. Only x has an
                    // offset, because the drawing starts at the top edge.
                    const QRgb source = raster.pixel(int((x + 0.5 - left) / sx), int((y + 0.5) / sy));
                    // The first three sums belong to the rendering and the last three to the
                    // source, an order the error below depends on.
                    const int channels[6] = {qRed(seen),   qGreen(seen),   qBlue(seen),
                                             qRed(source), qGreen(source), qBlue(source)};
                    for (int k = 0; k < 6; ++k)
                        sum[size_t(k)] += channels[k];
                }
            for (double& v : sum)
                v /= double(area.width()) * area.height();
            return sum;
        };
        // Averaging over 16 x 16 source pixels evens out dithering and noise, so a patch shows a
        // real shift of colour and not the scatter of single pixels.
        constexpr int Patch = 16;
        double total = 0, worst = 0;
        int patches = 0;
        // Only whole patches are taken, here 34 across and 49 down. Their lower right corner is
        // reduced by one so that neighbours share no pixels.
        for (int y = photo.top(); y + Patch <= photo.bottom(); y += Patch)
            for (int x = photo.left(); x + Patch <= photo.right(); x += Patch) {
                const auto m =
                    means(QRect(QPoint(int(left + x * sx), int(y * sy)),
                                QPoint(int(left + (x + Patch) * sx) - 1, int((y + Patch) * sy) - 1)));
                // The distance between the two mean colours of the patch, in RGB steps.
                const double e = std::hypot(m[0] - m[3], m[1] - m[4], m[2] - m[5]);
                total += e;
                worst = std::max(worst, e);
                ++patches;
            }
        qInfo() << "mean colour error" << total / patches << "worst" << worst << "over" << patches
                << "patches";
        // The mean catches a slight cast over the whole photograph, the worst value a single area
        // that went wrong and would vanish in the average.
        QVERIFY2(total / patches <= 2.5 && worst <= 10,
                 qPrintable(QStringLiteral("mean %1, worst %2").arg(total / patches).arg(worst)));
    }

    void infoTexts()
    {
        TPrintPDF pdf;
        // Parentheses delimit a PDF string and the backslash escapes, so these three characters
        // have to be escaped in the file. The other texts add an unpaired parenthesis, a line
        // break and characters beyond Latin-1.
        pdf.setTITLE("Laudo (final) \\ 2");
        pdf.setAuthor(QString::fromUtf8("Avaliação ✓ (ok"));
        pdf.setSubject("linha 1\nlinha 2)");
        pdf.setFileName(m_work.filePath("info.PDF"));
        pdf.BeginDoc();
        pdf.EndDoc();
        const ParsedPdf parsed = readPdf(pdf.FileName());
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QVERIFY(parsed.inner(1).contains("/Title (Laudo \\(final\\) \\\\ 2)\r\n"));
        // An unescaped parenthesis would end its string early and break the dictionary, which qpdf
        // reports. The subject is tested in this way only.
        const ToolResult check = runTool("qpdf", {"--check", pdf.FileName()});
        QVERIFY2(check.exitCode == 0, check.out.constData());
        // The author is compared as pdfinfo decodes it, so the test does not depend on how the
        // writer encodes it.
        const ToolResult info = runTool("pdfinfo", {"-enc", "UTF-8", pdf.FileName()});
        QCOMPARE(info.exitCode, 0);
        const QString text = QString::fromUtf8(info.out);
        QVERIFY2(text.contains(QRegularExpression("Title: +Laudo \\(final\\) \\\\ 2\n")), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QString::fromUtf8("Author: +Avaliação ✓ \\(ok\n"))),
                 qPrintable(text));
    }

    // qpdf and poppler accept the files, and what poppler draws matches the source rasters.
    void independentReaders_data()
    {
        QTest::addColumn<Pages>("pages");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<bool>("reuseWriter");
        QTest::newRow("indexed") << Pages{{{blocks(240, 280)}}} << true << false;
        QTest::newRow("jpeg") << Pages{{{blocks(240, 280), true}}} << true << false;
        // Sizes that are no multiple of 20 leave partial blocks at the edges, and the second
        // drawing is also moved away from the default position.
        QTest::newRow("three pages, both kinds, odd sizes") << Pages{{{blocks(241, 161), false, 0, 0}},
                                                                     {{blocks(123, 457), true, 300, 100}},
                                                                     {{blocks(300, 300)}}}
                                                            << true << false;
        QTest::newRow("uncompressed")
            << Pages{{{blocks(200, 120)}}, {{blocks(200, 120), true}}} << false << false;
        QTest::newRow("nothing drawn") << Pages{{}} << true << false;
        // The two pages swap kinds compared with most rows: the JPEG comes first, and the indexed
        // image follows on a writer that has already finished a document.
        QTest::newRow("second document of one writer")
            << Pages{{{blocks(160, 160), true}}, {{blocks(160, 160)}}} << true << true;
    }

    void independentReaders()
    {
        QFETCH(Pages, pages);
        QFETCH(bool, compress);
        QFETCH(bool, reuseWriter);

        TPrintPDF writer;
        // The first document has two pages and one image. Page counts, image numbers or offsets
        // carried over from it would spoil the next file's table or object order.
        if (reuseWriter) write({{{blocks(30, 30)}}, {}}, "first.PDF", true, &writer);
        const QString file = write(pages, "readers.PDF", compress, reuseWriter ? &writer : nullptr);
        QVERIFY(noTemporaryFiles());
        const ParsedPdf parsed = readPdf(file);
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));

        const ToolResult check = runTool("qpdf", {"--check", file});
        // Both the exit code and the message are required, so a file qpdf merely tolerates with
        // warnings does not pass.
        QVERIFY2(check.exitCode == 0 && check.out.contains("No syntax or stream encoding errors found"),
                 check.out.constData());
        const ToolResult info = runTool("pdfinfo", {file});
        QVERIFY2(info.exitCode == 0 && !info.out.contains("Error"), info.out.constData());
        const QString infoText = QString::fromUtf8(info.out);
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("\nPages: +%1\n").arg(pages.size()))),
                 qPrintable(infoText));
        QVERIFY2(infoText.contains(QRegularExpression("\nPage size: +612 x 792 pts")), qPrintable(infoText));

        const int dpi = 144;
        const QString prefix = m_work.filePath("render");
        const ToolResult render = runTool("pdftoppm", {"-r", QString::number(dpi), file, prefix});
        // pdftoppm can report damage and still exit with 0, so any output counts as a failure.
        QVERIFY2(render.exitCode == 0 && render.out.isEmpty(), render.out.constData());
        for (int i = 0; i < pages.size(); ++i) {
            // Without -singlefile pdftoppm adds the page number, padded to the digits of the page
            // count: "render-1.ppm" for up to nine pages.
            const QString name = QStringLiteral("%1-%2.ppm")
                                     .arg(prefix)
                                     .arg(i + 1, pages.size() >= 10 ? 2 : 1, 10, QLatin1Char('0'));
            const QImage page(name);
            QVERIFY2(!page.isNull(), qPrintable(name));
            // All rows use the same prefix; a rendering left behind could be taken for the result
            // of the next row.
            QFile::remove(name);
            // 144 dots per inch is two pixels to the point, so the page measures 1224 x 1584.
            QCOMPARE(page.size(), QSize(612 * dpi / 72, 792 * dpi / 72));
            if (pages[i].isEmpty()) {
                QCOMPARE(page.pixel(page.width() / 2, page.height() / 2), qRgb(255, 255, 255));
                continue;
            }
            for (const Drawing& d : pages[i]) {
                const QImage& r = d.raster;
                // Repeats the sizing rule independently of the writer: 10 inches across and 11.9
                // down at 96 pixels per inch have to fit the page. The smaller factor is 0.6375,
                // so a side of 300 pixels becomes 191 points.
                const double scale = std::min(612.0 / 960.0, 792.0 / (96 * 11.9));
                const double w = std::floor(scale * r.width());
                const double h = std::floor(scale * r.height());
                double total = 0;
                double worst = 0;
                int samples = 0;
                // Steps through the centres of the 20-pixel blocks, where scaling and JPEG
                // smoothing from the neighbours reach least.
                for (int by = 10; by < r.height(); by += 20)
                    for (int bx = 10; bx < r.width(); bx += 20) {
                        // For a height of 457 the last centre is 450, whose block would need 460
                        // rows, so it is left out.
                        if (bx + 10 > r.width() || by + 10 > r.height()) continue; // clipped block
                        // From source pixel to points to rendered pixel: with left = 52 and a
                        // width of 240, bx = 10 gives (52 + 10.5 * 0.6375) * 2 = 117.4, so column
                        // 117.
                        const int px = int((d.left + (bx + 0.5) * w / r.width()) * dpi / 72);
                        const int py = int((d.top + (by + 0.5) * h / r.height()) * dpi / 72);
                        const QRgb seen = page.pixel(px, py);
                        const double e = distance(seen, r.pixel(bx, by));
                        total += e;
                        worst = qMax(worst, e);
                        ++samples;
                        if (!d.jpeg) {
                            // These rasters have fewer colours than a palette: each is kept.
                            QVERIFY2(
                                e <= 3,
                                qPrintable(QStringLiteral("block %1,%2: error %3").arg(bx).arg(by).arg(e)));
                        }
                    }
                // Makes sure the loops compared something, and keeps the averages below from
                // dividing by zero.
                QVERIFY(samples > 10);
                if (d.jpeg) {
                    // JPEG loses some colour, so it is judged by a mean and a looser limit for
                    // single blocks.
                    QVERIFY2(total / samples <= 4 && worst <= 16,
                             qPrintable(QStringLiteral("mean %1, worst %2").arg(total / samples).arg(worst)));
                }
            }
        }
    }

    // A failing document leaves neither a PDF nor a staged image behind, and says why.
    void failures_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QImage>("raster");
        QTest::addColumn<QString>("message");
        const QImage ok = blocks(60, 60);
        // "plain" is an ordinary file that failures() creates, so no folder of that name can
        // exist. The third column is a piece of the message that the error has to contain.
        QTest::newRow("folder is a file") << "plain/out.PDF" << ok << "out.PDF";
        QTest::newRow("folder missing") << "missing/deeper/out.PDF" << ok << "out.PDF";
        QTest::newRow("no file name") << "" << ok << "nome do arquivo";
        QTest::newRow("empty raster") << "never.PDF" << QImage() << "vazia";
    }

    void failures()
    {
        QFETCH(QString, fileName);
        QFETCH(QImage, raster);
        QFETCH(QString, message);
        // Opening for writing empties the file, so each row starts from size 0 and the check
        // further down shows whether a failed document wrote into it.
        QFile plain(m_work.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        TPrintPDF pdf;
        pdf.setFileName(fileName.isEmpty() ? QString() : m_work.filePath(fileName));
        // Stands outside the try block: even with an unusable name, BeginDoc() is expected to
        // succeed and the error to come from a later call.
        pdf.BeginDoc();
        QString error;
        try {
            // The first drawing always gets a real raster. In the "empty raster" row the error
            // therefore arises on page 2, when an image has already been drawn and there is
            // something to clean up.
            pdf.DrawIndexedImage(52, 0, ok(raster));
            pdf.NewPage();
            pdf.DrawJpegImage(52, 0, raster);
            pdf.EndDoc();
        } catch (const AppError& e) {
            error = e.message();
        }
        QVERIFY2(error.contains(message), qPrintable(error));
        // The error has to close the document by itself; the test makes no call to abandon it.
        QVERIFY(!pdf.isOpen());
        QVERIFY(noTemporaryFiles());
        if (!fileName.isEmpty()) QVERIFY(!QFileInfo::exists(pdf.FileName()));
        // The writer must not create missing folders on the way to its error.
        QVERIFY(!QFileInfo::exists(m_work.filePath("missing")));
        QCOMPARE(QFileInfo(m_work.filePath("plain")).size(), 0);
        // The writer is usable again after a failure.
        pdf.setFileName(m_work.filePath("after-failure.PDF"));
        pdf.BeginDoc();
        pdf.DrawJpegImage(0, 0, blocks(20, 20));
        pdf.EndDoc();
        QVERIFY(readPdf(pdf.FileName()).error.isEmpty());
    }

    void operationsNeedAnOpenDocument()
    {
        TPrintPDF pdf;
        pdf.setFileName(m_work.filePath("closed.PDF"));
        QVERIFY_THROWS_EXCEPTION(AppError, pdf.DrawIndexedImage(0, 0, blocks(10, 10)));
        QVERIFY_THROWS_EXCEPTION(AppError, pdf.DrawJpegImage(0, 0, blocks(10, 10)));
        QVERIFY_THROWS_EXCEPTION(AppError, pdf.NewPage());
        QVERIFY_THROWS_EXCEPTION(AppError, pdf.EndDoc());
        pdf.BeginDoc();
        // Closes the document, so the call after it has to throw just like the one before
        // BeginDoc().
        pdf.EndDoc();
        QVERIFY_THROWS_EXCEPTION(AppError, pdf.EndDoc());
        // The blank document in between may have been written; if the file exists, the refused
        // calls must not have damaged it.
        QVERIFY(!QFileInfo::exists(m_work.filePath("closed.PDF")) || readPdf(pdf.FileName()).error.isEmpty());
    }

    // An existing file of the same name is replaced only when the new one is complete.
    void replacesExistingFile()
    {
        const QString name = m_work.filePath("again.PDF");
        write({{{blocks(100, 100)}}}, "again.PDF");
        const qint64 before = QFileInfo(name).size();
        // A blank page makes a much smaller file than a raster, so the drop in size proves that
        // the old content is gone.
        write({{}}, "again.PDF");
        QVERIFY(QFileInfo(name).size() < before);
        QVERIFY(readPdf(name).error.isEmpty());
    }

    // Writers running side by side keep their staged images apart.
    void twoWritersAtOnce()
    {
        TPrintPDF a, b;
        a.setFileName(m_work.filePath("a.PDF"));
        b.setFileName(m_work.filePath("b.PDF"));
        // The calls alternate so that both documents are open, each with an image drawn, before
        // either is finished. Staged images under a shared name would overwrite each other here.
        a.BeginDoc();
        b.BeginDoc();
        QImage red(80, 80, QImage::Format_RGB888);
        QImage blue(80, 80, QImage::Format_RGB888);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        a.DrawIndexedImage(0, 0, red);
        b.DrawIndexedImage(0, 0, blue);
        a.EndDoc();
        b.EndDoc();
        const ParsedPdf pa = readPdf(a.FileName());
        const ParsedPdf pb = readPdf(b.FileName());
        QVERIFY(pa.error.isEmpty() && pb.error.isEmpty());
        const auto first = [](const ParsedPdf& p) {
            // Each raster has a single colour, so its first pixel tells whose image the file
            // holds. 6400 is 80 * 80 samples, and object 21 is the only image.
            return paletteOf(p, 21).at(quint8(inflate(p.streamData(21, true), 6400).at(0)));
        };
        QCOMPARE(first(pa), qRgb(255, 0, 0));
        QCOMPARE(first(pb), qRgb(0, 0, 255));
        QVERIFY(noTemporaryFiles());
    }

private:
    // Swaps a null raster for a small one, so that the first drawing in failures() succeeds in
    // every row.
    static QImage ok(const QImage& raster) { return raster.isNull() ? blocks(10, 10) : raster; }
};

// Provides the GUI application object that Qt needs for fonts, since skinPhotographPage() draws
// text.
QTEST_MAIN(TestPrintPDF)
#include "tst_printpdf.moc"
