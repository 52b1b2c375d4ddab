#include "platform/imaging/Jpeg.h"

#include "core/AppError.h"
#include "platform/imaging/TiffTags.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace imaging {

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void errorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void silentMessage(j_common_ptr) {}

// Warnings are not shown; the one that tells the data ended early is remembered.
void noteWarning(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = true;
}

// Large new buffers are asked to come in huge pages where the system offers them: in pages of 4 KiB
// the first write to each costs a fault, and for a photograph's tens of megabytes those cost more than
// the decode or the encode. The advice covers the whole huge pages inside the range only.
void preferHugePages([[maybe_unused]] void* start, [[maybe_unused]] size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kHugePage - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

// The encoder writes straight into the QByteArray that is returned, sized at first for a photograph
// at quality 100 (pages never written cost nothing) and grown when a picture needs more, instead of
// into a buffer that is copied at the end.
struct ByteArrayDestination
{
    jpeg_destination_mgr pub;
    QByteArray* out;
    qsizetype firstSize;
};

// The array's size is what the encoder was handed: what it wrote and what it has left.
void growTo(j_compress_ptr cinfo, qsizetype size)
{
    auto* dest = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
    const qsizetype written = dest->out->size() - qsizetype(dest->pub.free_in_buffer);
    bool grown = true;
    try {
        dest->out->resize(size);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0); // outside the handler: the error exit jumps
    preferHugePages(dest->out->data(), size_t(size));
    dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data()) + written;
    dest->pub.free_in_buffer = size_t(size - written);
}

void initDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
    dest->out->clear();
    dest->pub.free_in_buffer = 0;
    growTo(cinfo, dest->firstSize);
}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
    // Called when all it was handed is written; the library's count may not be brought up to date.
    dest->pub.free_in_buffer = 0;
    growTo(cinfo, dest->out->size() + dest->out->size() / 2);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
    dest->out->resize(dest->out->size() - qsizetype(dest->pub.free_in_buffer));
    dest->out->squeeze(); // the photograph stays in memory: it does not keep the first guess's room
}

// Kept free of objects with destructors between setjmp and longjmp: `out` belongs to the caller.
bool compress(const QImage& bgrx, int quality, double dpiX, double dpiY, bool optimize, QByteArray* out,
              char* message)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = silentMessage;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // A photograph at quality 100 takes about half a byte a pixel: a byte a pixel seldom needs to grow.
    ByteArrayDestination dest{{}, out, std::max<qsizetype>(qsizetype(bgrx.width()) * bgrx.height(), 65536)};
    dest.pub.init_destination = initDestination;
    dest.pub.empty_output_buffer = emptyOutputBuffer;
    dest.pub.term_destination = termDestination;
    cinfo.dest = &dest.pub;
    cinfo.image_width = JDIMENSION(bgrx.width());
    cinfo.image_height = JDIMENSION(bgrx.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = optimize ? TRUE : FALSE;
    if (dpiX > 0 && dpiY > 0 && dpiX < 65536 && dpiY < 65536) {
        cinfo.density_unit = 1;
        cinfo.X_density = UINT16(dpiX + 0.5);
        cinfo.Y_density = UINT16(dpiY + 0.5);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bgrx.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// What the header tells before any pixel is decoded.
struct Header
{
    int width = 0;
    int height = 0;
    bool cmyk = false;
    int quality = 100;
    TiffTags exif;
    double jfifDpiX = 0.0, jfifDpiY = 0.0;

    // The JFIF density, or without one the EXIF resolution.
    double dpiX() const { return jfifDpiX > 0 ? jfifDpiX : exif.dpiX; }
    double dpiY() const { return jfifDpiX > 0 ? jfifDpiY : exif.dpiY; }
};

void readHeader(j_decompress_ptr cinfo, Header* h)
{
    h->width = int(cinfo->image_width);
    h->height = int(cinfo->image_height);
    h->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (cinfo->quant_tbl_ptrs[0]) h->quality = estimateJpegQuality(cinfo->quant_tbl_ptrs[0]->quantval);
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            const TiffTags tags = readExifTags(
                QByteArrayView(reinterpret_cast<const char*>(m->data), qsizetype(m->data_length)));
            if (tags.orientation != 1 || tags.dpiX > 0) {
                h->exif = tags;
                break;
            }
        }
    if (cinfo->saw_JFIF_marker && cinfo->X_density > 0 && cinfo->Y_density > 0) {
        const double perInch = cinfo->density_unit == 1 ? 1.0 : cinfo->density_unit == 2 ? 2.54 : 0.0;
        h->jfifDpiX = cinfo->X_density * perInch;
        h->jfifDpiY = cinfo->Y_density * perInch;
    }
}

// Where the decoded rows go: the picture (upright when an orientation is applied) and, for the
// orientations that swap rows and columns, a band of rows decoded before they are spread into columns.
struct Output
{
    uchar* bits = nullptr;
    qsizetype stride = 0;
    uchar* band = nullptr;
    qsizetype bandStride = 0;
};

// Rows decoded at once before they are turned into columns: each column then writes one whole cache
// line of the picture.
constexpr int kBandRows = 16;

// The turned picture is far larger than the caches: its lines are written around them, so that
// writing one does not first read it from memory.
inline void storeAround(quint32* at, quint32 value)
{
#ifdef __SSE2__
    _mm_stream_si32(reinterpret_cast<int*>(at), int(value));
#else
    *at = value;
#endif
}

// Spreads `n` decoded rows starting at source row `y0` of a `width` x `height` picture into the
// transposed picture: source (x, y) lands at column y (or height-1-y) of row x (or width-1-x).
void spreadBand(const Output& out, int y0, int n, int width, int height, bool flipColumns, bool flipRows)
{
    const quint32* rows[kBandRows];
    for (int i = 0; i < n; ++i)
        rows[i] = reinterpret_cast<const quint32*>(out.band + i * out.bandStride);
    for (int x = 0; x < width; ++x) {
        auto* line = reinterpret_cast<quint32*>(out.bits + (flipRows ? width - 1 - x : x) * out.stride);
        if (flipColumns) {
            quint32* at = line + (height - y0 - n);
            for (int i = n - 1; i >= 0; --i)
                storeAround(at++, rows[i][x]);
        } else {
            quint32* at = line + y0;
            for (int i = 0; i < n; ++i)
                storeAround(at + i, rows[i][x]);
        }
    }
#ifdef __SSE2__
    _mm_sfence();
#endif
}

// Kept free of objects with destructors between setjmp and longjmp: the picture is made by the
// caller once the header is known, through `makeOutput`, which also says which orientation to apply
// while decoding (1: none).
bool decompress(const unsigned char* data, unsigned long size, int scaleDenom, Header* header,
                bool (*makeOutput)(void*, const Header&, int, int, Output*, int*), void* context,
                qsizetype* consumed, bool* truncated, char* message)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = silentMessage;
    err.pub.emit_message = noteWarning;
    err.message[0] = 0;
    err.truncated = false;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    readHeader(&cinfo, header);
    // Reduced sizes come from the DCT itself: the smaller transforms skip most of the work.
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(scaleDenom);
    jpeg_calc_output_dimensions(&cinfo);
    Output out;
    int orientation = 1;
    const int width = int(cinfo.output_width), height = int(cinfo.output_height);
    if (header->cmyk || !makeOutput(context, *header, width, height, &out, &orientation)) {
        // CMYK is left to Qt; an image too large is refused by the caller
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    // EXIF 2 to 8 as in applyOrientation: mirrored, turned 180°, flipped, transposed, turned 90°
    // clockwise, transversed, turned 90° counter-clockwise.
    const bool transposed = orientationTransposes(orientation);
    const bool flipColumns = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    const bool flipRows = orientation == 3 || orientation == 4 || orientation == 7 || orientation == 8;
    if (!transposed) {
        while (cinfo.output_scanline < cinfo.output_height) {
            const int y = int(cinfo.output_scanline);
            JSAMPROW row = out.bits + (flipRows ? height - 1 - y : y) * out.stride;
            jpeg_read_scanlines(&cinfo, &row, 1);
            if (flipColumns)
                std::reverse(reinterpret_cast<quint32*>(row), reinterpret_cast<quint32*>(row) + width);
        }
    } else {
        JSAMPROW band[kBandRows];
        for (int i = 0; i < kBandRows; ++i)
            band[i] = out.band + i * out.bandStride;
        while (cinfo.output_scanline < cinfo.output_height) {
            const int y0 = int(cinfo.output_scanline);
            int n = 0;
            while (n < kBandRows && cinfo.output_scanline < cinfo.output_height) {
                const int got = int(jpeg_read_scanlines(&cinfo, band + n, JDIMENSION(kBandRows - n)));
                if (got == 0) break; // a source that gives nothing more must not hold the loop
                n += got;
            }
            if (n == 0) break;
            spreadBand(out, y0, n, width, height, flipColumns, flipRows);
        }
    }
    jpeg_finish_decompress(&cinfo);
    *consumed = qsizetype(size - cinfo.src->bytes_in_buffer);
    *truncated = err.truncated;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct Target
{
    QImage image;
    QImage band;
    qint64 maxPixels;
    bool headerOnly = false;
    bool upright = false; // the EXIF orientation applied while decoding
};

// A decoded photograph is tens of megabytes of new memory, aligned for huge pages when it fills one.
// Lines start on cache-line boundaries in any case.
QImage newPicture(int width, int height)
{
    const qsizetype stride = qsizetype(width) * 4;
    const size_t bytes = size_t(stride) * size_t(height);
    constexpr size_t kHugePage = size_t(2) << 20;
    const size_t alignment = bytes >= kHugePage ? kHugePage : 64;
    void* bits = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    if (!bits) return {};
    preferHugePages(bits, bytes);
    return QImage(static_cast<uchar*>(bits), width, height, stride, QImage::Format_RGB32, std::free, bits);
}

// The full size is checked, whatever the size decoded.
bool makeOutput(void* context, const Header& header, int width, int height, Output* out, int* orientation)
{
    auto* t = static_cast<Target*>(context);
    if (t->headerOnly || !sizeAllowed(header.width, header.height, t->maxPixels)) return false;
    *orientation = t->upright ? header.exif.orientation : 1;
    if (*orientation < 1 || *orientation > 8) *orientation = 1;
    const bool transposed = orientationTransposes(*orientation);
    // Turned pictures have lines starting on cache-line boundaries, so that a band's 16 pixels fill one.
    t->image = transposed ? newPicture(height, width) : newPicture(width, height);
    if (t->image.isNull()) return false;
    out->bits = t->image.bits();
    out->stride = t->image.bytesPerLine();
    if (transposed) {
        t->band = QImage(width, kBandRows, QImage::Format_RGB32);
        if (t->band.isNull()) return false;
        out->band = t->band.bits();
        out->bandStride = t->band.bytesPerLine();
    }
    return true;
}

// Just past the EOI marker, found by walking the marker segments and skipping entropy-coded data
// (where a 0xFF byte is followed by 0 or a restart marker); the data's size when no EOI comes.
qsizetype jpegEnd(QByteArrayView data)
{
    const auto* b = reinterpret_cast<const uchar*>(data.data());
    const qsizetype n = data.size();
    qsizetype i = 2; // past SOI
    while (i + 1 < n) {
        if (b[i] != 0xFF) {
            const void* next = std::memchr(b + i, 0xFF, size_t(n - i));
            if (!next) break;
            i = static_cast<const uchar*>(next) - b;
            continue;
        }
        const uchar m = b[i + 1];
        if (m == 0xD9) return i + 2;
        if (m == 0x00 || m == 0x01 || m == 0xFF || (m >= 0xD0 && m <= 0xD7)) {
            ++i; // stuffed byte, fill byte, TEM or restart marker: no length follows
            continue;
        }
        if (i + 3 >= n) break;
        i += 2 + ((qsizetype(b[i + 2]) << 8) | b[i + 3]);
    }
    return n;
}

// IJG's luminance table (natural order), scaled by jpeg_set_quality.
constexpr quint16 kStandardLuminance[64] = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};

} // namespace

QByteArray encodeJpeg(const QImage& image, int quality, double dpiX, double dpiY, JpegCoding coding)
{
    if (image.isNull()) throw AppError(QStringLiteral("Não há imagem para codificar em JPEG."));
    // 32-bit pixels are handed to the library as they lie in memory (blue, green, red, unused).
    const QImage bgrx = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok =
        compress(bgrx, std::clamp(quality, 1, 100), dpiX, dpiY, coding == JpegCoding::Compact, &out, message);
    if (!ok)
        throw AppError(QStringLiteral("Não foi possível codificar a imagem JPEG: %1")
                           .arg(QString::fromLocal8Bit(message)));
    return out;
}

int estimateJpegQuality(const quint16* table)
{
    int best = 100;
    qint64 bestError = -1;
    for (int q = 100; q >= 1; --q) {
        const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
        qint64 error = 0;
        for (int i = 0; i < 64; ++i) {
            const int expected = std::clamp((kStandardLuminance[i] * scale + 50) / 100, 1, 255);
            error += std::abs(int(table[i]) - expected);
        }
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = q;
        }
    }
    return best;
}

JpegRead decodeJpeg(QByteArrayView data, qint64 maxPixels, int scaleDenom, JpegOrientation orientation)
{
    JpegRead r;
    if (scaleDenom != 1 && scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8) scaleDenom = 1;
    if (data.size() < 4 || uchar(data[0]) != 0xFF || uchar(data[1]) != 0xD8) {
        r.problem = QStringLiteral("não é um arquivo JPEG");
        return r;
    }
    Header header;
    Target target{QImage(), QImage(), maxPixels, false, orientation == JpegOrientation::Upright};
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = decompress(reinterpret_cast<const unsigned char*>(data.data()),
                               static_cast<unsigned long>(data.size()), scaleDenom, &header, makeOutput,
                               &target, &r.consumed, &r.truncated, message);
    if (!ok) {
        r.problem = QStringLiteral("dados JPEG danificados (%1)").arg(QString::fromLocal8Bit(message));
        return r;
    }
    if (!sizeAllowed(header.width, header.height, maxPixels)) {
        r.problem = tooLargeReason(header.width, header.height);
        return r;
    }
    if (header.cmyk) {
        QBuffer buffer;
        buffer.setData(data.toByteArray());
        QImageReader reader(&buffer, "jpeg");
        const QImage image = reader.read();
        if (image.isNull()) {
            r.problem = QStringLiteral("JPEG em CMYK que não pôde ser lido");
            return r;
        }
        target.image = image.convertToFormat(QImage::Format_RGB32);
        if (target.upright) target.image = applyOrientation(target.image, header.exif.orientation);
        r.consumed = data.size();
    }
    r.picture.image = target.image;
    r.quality = header.quality;
    r.orientation = header.exif.orientation;
    r.picture.dpiX = header.dpiX();
    r.picture.dpiY = header.dpiY();
    if (target.upright && orientationTransposes(r.orientation)) std::swap(r.picture.dpiX, r.picture.dpiY);
    return r;
}

JpegInfo readJpegInfo(QByteArrayView data, qint64 maxPixels)
{
    JpegInfo r;
    if (data.size() < 4 || uchar(data[0]) != 0xFF || uchar(data[1]) != 0xD8) {
        r.problem = QStringLiteral("não é um arquivo JPEG");
        return r;
    }
    Header header;
    Target target{QImage(), QImage(), maxPixels, true};
    char message[JMSG_LENGTH_MAX] = {};
    qsizetype consumed = 0;
    bool truncated = false;
    if (!decompress(reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<unsigned long>(data.size()), 1, &header, makeOutput, &target, &consumed,
                    &truncated, message)) {
        r.problem = QStringLiteral("dados JPEG danificados (%1)").arg(QString::fromLocal8Bit(message));
        return r;
    }
    if (!sizeAllowed(header.width, header.height, maxPixels)) {
        r.problem = tooLargeReason(header.width, header.height);
        return r;
    }
    r.size = QSize(header.width, header.height);
    r.cmyk = header.cmyk;
    r.quality = header.quality;
    r.orientation = header.exif.orientation;
    r.dpiX = header.dpiX();
    r.dpiY = header.dpiY();
    r.end = jpegEnd(data);
    return r;
}

} // namespace imaging
