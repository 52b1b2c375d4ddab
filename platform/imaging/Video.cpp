/*
 * Decodes the first picture of an AVI into an opaque 32-bit image, using libav libraries opened at
 * run time. Data flows from the QIODevice through two callbacks into the AVI demuxer, then as
 * packets into one decoder, and the resulting frame through swscale into the QImage. Container and
 * decoders are restricted by whitelists, and the picture size is checked both before decoding and
 * on the decoded frame. The function table must have loaded before any libav object is made,
 * because the cleanup types call through it too.
 */
#include "platform/imaging/Video.h"

#include "platform/imaging/OpenedLibrary.h"

#include <QIODevice>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace imaging {

namespace {

// libav is opened when the first video is read, not linked: its libraries and the hundred others they
// bring would be loaded at every start of the program for a format few clinics import.
struct LibAv
{
    // Each pointer takes its type from the libav header and keeps the function's own name, which
    // lets the binding macro derive both the member and the symbol string from one word.
    decltype(&::av_log_set_level) av_log_set_level = nullptr;
    decltype(&::av_malloc) av_malloc = nullptr;
    decltype(&::av_free) av_free = nullptr;
    decltype(&::av_freep) av_freep = nullptr;
    decltype(&::av_dict_set) av_dict_set = nullptr;
    decltype(&::av_dict_free) av_dict_free = nullptr;
    decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
    decltype(&::av_frame_free) av_frame_free = nullptr;
    decltype(&::avio_alloc_context) avio_alloc_context = nullptr;
    decltype(&::avio_context_free) avio_context_free = nullptr;
    decltype(&::avformat_alloc_context) avformat_alloc_context = nullptr;
    decltype(&::avformat_open_input) avformat_open_input = nullptr;
    decltype(&::avformat_close_input) avformat_close_input = nullptr;
    decltype(&::av_find_input_format) av_find_input_format = nullptr;
    decltype(&::av_find_best_stream) av_find_best_stream = nullptr;
    decltype(&::av_read_frame) av_read_frame = nullptr;
    decltype(&::avcodec_find_decoder) avcodec_find_decoder = nullptr;
    decltype(&::avcodec_get_name) avcodec_get_name = nullptr;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
    decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
    decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context = nullptr;
    decltype(&::avcodec_open2) avcodec_open2 = nullptr;
    decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
    decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
    decltype(&::av_packet_free) av_packet_free = nullptr;
    decltype(&::av_packet_unref) av_packet_unref = nullptr;
    decltype(&::sws_getContext) sws_getContext = nullptr;
    decltype(&::sws_scale) sws_scale = nullptr;
    decltype(&::sws_freeContext) sws_freeContext = nullptr;
    bool loaded = false;
};

// The libraries of the major versions the program was built against, each loaded once and kept.
const LibAv& libav()
{
    // The static initialiser runs once, even with several threads calling, and its outcome is
    // kept: after a failed load, later calls get the same table with loaded still false.
    static const LibAv lib = [] {
        LibAv l;
        QLibrary* util = openKept("avutil", LIBAVUTIL_VERSION_MAJOR);
        QLibrary* codec = openKept("avcodec", LIBAVCODEC_VERSION_MAJOR);
        QLibrary* format = openKept("avformat", LIBAVFORMAT_VERSION_MAJOR);
        QLibrary* scale = openKept("swscale", LIBSWSCALE_VERSION_MAJOR);
        if (!util || !codec || !format || !scale) return l;
        bool all = true;
        // Resolving comes before `&& all`, so one missing symbol doesn't stop the others from
        // being looked up, yet still leaves the whole table marked as not loaded.
        const auto bind = [&all](QLibrary* from, auto& function, const char* symbol) {
            all = resolveInto(*from, function, symbol) && all;
        };
#define APRUMETA_BIND(library, symbol) bind(library, l.symbol, #symbol)
        APRUMETA_BIND(util, av_log_set_level);
        APRUMETA_BIND(util, av_malloc);
        APRUMETA_BIND(util, av_free);
        APRUMETA_BIND(util, av_freep);
        APRUMETA_BIND(util, av_dict_set);
        APRUMETA_BIND(util, av_dict_free);
        APRUMETA_BIND(util, av_frame_alloc);
        APRUMETA_BIND(util, av_frame_free);
        APRUMETA_BIND(format, avio_alloc_context);
        APRUMETA_BIND(format, avio_context_free);
        APRUMETA_BIND(format, avformat_alloc_context);
        APRUMETA_BIND(format, avformat_open_input);
        APRUMETA_BIND(format, avformat_close_input);
        APRUMETA_BIND(format, av_find_input_format);
        APRUMETA_BIND(format, av_find_best_stream);
        APRUMETA_BIND(format, av_read_frame);
        APRUMETA_BIND(codec, avcodec_find_decoder);
        APRUMETA_BIND(codec, avcodec_get_name);
        APRUMETA_BIND(codec, avcodec_alloc_context3);
        APRUMETA_BIND(codec, avcodec_free_context);
        APRUMETA_BIND(codec, avcodec_parameters_to_context);
        APRUMETA_BIND(codec, avcodec_open2);
        APRUMETA_BIND(codec, avcodec_send_packet);
        APRUMETA_BIND(codec, avcodec_receive_frame);
        APRUMETA_BIND(codec, av_packet_alloc);
        APRUMETA_BIND(codec, av_packet_free);
        APRUMETA_BIND(codec, av_packet_unref);
        APRUMETA_BIND(scale, sws_getContext);
        APRUMETA_BIND(scale, sws_scale);
        APRUMETA_BIND(scale, sws_freeContext);
#undef APRUMETA_BIND
        l.loaded = all;
        return l;
    }();
    return lib;
}

// What cameras write into an AVI: anything else would reach one of libavcodec's many decoders, most
// of them never meant for bytes from outside.
struct CameraCodec
{
    AVCodecID id;
    const char* decoder; // libavcodec's name for its decoder
};
constexpr CameraCodec kCameraCodecs[] = {
    {AV_CODEC_ID_MJPEG, "mjpeg"},
    {AV_CODEC_ID_H264, "h264"},
    {AV_CODEC_ID_HEVC, "hevc"},
    {AV_CODEC_ID_MPEG4, "mpeg4"},
    {AV_CODEC_ID_DVVIDEO, "dvvideo"},
    {AV_CODEC_ID_RAWVIDEO, "rawvideo"},
    {AV_CODEC_ID_MPEG1VIDEO, "mpeg1video"},
    {AV_CODEC_ID_MPEG2VIDEO, "mpeg2video"},
};

// Null means the codec isn't accepted; the caller uses the result only as that test.
const char* cameraDecoder(AVCodecID id)
{
    for (const CameraCodec& c : kCameraCodecs)
        if (c.id == id) return c.decoder;
    return nullptr;
}

// Builds the comma-separated form libav expects for a whitelist: "mjpeg,h264,hevc" and so on, in
// table order.
QByteArray cameraDecoderList()
{
    QByteArray list;
    for (const CameraCodec& c : kCameraCodecs)
        list += (list.isEmpty() ? "" : ",") + QByteArray(c.decoder);
    return list;
}

// Owns a dictionary that libav creates on the first av_dict_set. The open calls consume the
// entries they recognise and leave the rest in a replacement dictionary, which the destructor
// frees. Create one only after the libraries have loaded, since the destructor calls into them.
struct Options
{
    AVDictionary* dict = nullptr;
    ~Options() { libav().av_dict_free(&dict); }
};

constexpr int kIoBufferSize = 64 * 1024;
constexpr int kMaxPacketsRead = 2000; // the first picture must come within these

// libav takes a negative code, not 0, as the end of the data. A read error is reported as the end
// too, so a failing device looks like a truncated file.
int readPacket(void* opaque, uint8_t* buffer, int size)
{
    const qint64 n = static_cast<QIODevice*>(opaque)->read(reinterpret_cast<char*>(buffer), size);
    return n > 0 ? int(n) : AVERROR_EOF;
}

// Handles libav's extra request for the total size, which moves nothing, and turns the other modes
// into an absolute position. With the device at 100, a SEEK_CUR of 20 seeks to 120 and returns
// 120. AVSEEK_FORCE is only a hint bit and is masked off before the mode is compared.
int64_t seek(void* opaque, int64_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return device->size();
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += device->pos();
        break;
    case SEEK_END:
        offset += device->size();
        break;
    default:
        return -1;
    }
    return device->seek(offset) ? offset : -1;
}

// Frees the buffer through the context, not through the pointer first allocated, because libav may
// have replaced the buffer meanwhile. It has to go first: avio_context_free releases only the
// context.
struct IoDeleter
{
    void operator()(AVIOContext* io) const
    {
        libav().av_freep(&io->buffer);
        libav().avio_context_free(&io);
    }
};
// The free functions take the address of a pointer and clear it; here that is the deleter's own
// parameter. unique_ptr doesn't call a deleter for null, so an empty holder needs no check.
struct FormatDeleter
{
    void operator()(AVFormatContext* f) const { libav().avformat_close_input(&f); }
};
struct CodecDeleter
{
    void operator()(AVCodecContext* c) const { libav().avcodec_free_context(&c); }
};
struct FrameDeleter
{
    void operator()(AVFrame* f) const { libav().av_frame_free(&f); }
};
struct PacketDeleter
{
    void operator()(AVPacket* p) const { libav().av_packet_free(&p); }
};
struct ScaleDeleter
{
    void operator()(SwsContext* s) const { libav().sws_freeContext(s); }
};

// Lets a failure store its reason and return a null picture in one statement. `problem` is written
// unconditionally, so it must not be null.
Picture refuse(QString* problem, const QString& why)
{
    *problem = why;
    return {};
}

} // namespace

// Bytes 4 to 7 hold the RIFF length and are ignored. The size test comes first because slicing
// four bytes at offset 8 needs at least 12.
bool looksLikeAvi(QByteArrayView d)
{
    return d.size() >= 12 && d.startsWith("RIFF") && d.sliced(8, 4) == QByteArrayView("AVI ");
}

// Reads from the device's current position and seeks in it as the demuxer asks, so the position
// afterwards is unspecified. The device stays the caller's, and must remain open throughout the
// call. The holders are declared in dependency order, so on every return they are released in
// reverse: the format context closes before the I/O context it reads through.
Picture decodeAviFirstFrame(QIODevice* device, QString* problem, qint64 maxPixels)
{
    const LibAv& av = libav();
    if (!av.loaded)
        return refuse(problem, QStringLiteral("as bibliotecas de vídeo (libavformat, libavcodec, libavutil e "
                                              "libswscale) não estão instaladas neste computador"));
    // This level is global to libavutil, so it silences every user of the library in the process.
    av.av_log_set_level(AV_LOG_QUIET);
    const QString damaged = QStringLiteral("dados AVI danificados ou sem vídeo legível");
    auto* ioBuffer = static_cast<unsigned char*>(av.av_malloc(kIoBufferSize));
    if (!ioBuffer) return refuse(problem, QStringLiteral("memória insuficiente"));
    // The zero marks the context as read-only, hence no write callback. From here on the context
    // owns the buffer; only if creation fails must it be freed by hand, as below.
    std::unique_ptr<AVIOContext, IoDeleter> io(
        av.avio_alloc_context(ioBuffer, kIoBufferSize, 0, device, readPacket, nullptr, seek));
    if (!io) {
        av.av_free(ioBuffer);
        return refuse(problem, QStringLiteral("memória insuficiente"));
    }
    AVFormatContext* raw = av.avformat_alloc_context();
    if (!raw) return refuse(problem, QStringLiteral("memória insuficiente"));
    raw->pb = io.get();
    // Tells libav that pb belongs to the caller, so closing the format context leaves it to `io`.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the AVI demuxer: the bytes are never handed to other container parsers; and whatever the
    // demuxer opens on its own is held to the camera codecs too.
    const QByteArray allowed = cameraDecoderList();
    Options formatOptions;
    av.av_dict_set(&formatOptions.dict, "format_whitelist", "avi", 0);
    av.av_dict_set(&formatOptions.dict, "codec_whitelist", allowed.constData(), 0);
    // Naming the demuxer skips format probing, and the null path is allowed because pb is already
    // set. The smart pointer takes over only after success, otherwise the context would be freed
    // twice.
    if (av.avformat_open_input(&raw, nullptr, av.av_find_input_format("avi"), &formatOptions.dict) < 0)
        return refuse(problem, damaged); // raw is freed on failure
    std::unique_ptr<AVFormatContext, FormatDeleter> format(raw);

    const int stream = av.av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return refuse(problem, QStringLiteral("o AVI não tem vídeo"));
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    // Tested before a decoder is looked up, so the message can name the codec found.
    if (!cameraDecoder(parameters->codec_id))
        return refuse(problem,
                      QStringLiteral("o vídeo do AVI está em %1, que não é um formato de câmera aceito "
                                     "(são aceitos MJPEG, H.264, HEVC, MPEG-4, MPEG-1/2, DV e vídeo "
                                     "sem compressão)")
                          .arg(QString::fromLatin1(av.avcodec_get_name(parameters->codec_id))));
    // The lookup goes by id and may return any decoder registered for it. The whitelist passed to
    // avcodec_open2 goes by name, so a different decoder for an accepted id fails there.
    const AVCodec* codec = av.avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return refuse(problem, QStringLiteral("o vídeo do AVI usa um codificador que o programa não lê"));
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(av.avcodec_alloc_context3(codec));
    if (!decoder || av.avcodec_parameters_to_context(decoder.get(), parameters) < 0)
        return refuse(problem, damaged);
    // A single thread also rules out frame threading, which would delay the first picture by
    // several packets.
    decoder->thread_count = 1;
    decoder->max_pixels = maxPixels; // also for a size the stream changes to later
    // A header may leave the size at zero; that isn't refused here, since the decoded frame's own
    // size is checked later.
    if (!sizeAllowed(decoder->width, decoder->height, maxPixels) && decoder->width > 0 && decoder->height > 0)
        return refuse(problem, tooLargeReason(decoder->width, decoder->height));
    Options codecOptions;
    av.av_dict_set(&codecOptions.dict, "codec_whitelist", allowed.constData(), 0);
    if (av.avcodec_open2(decoder.get(), codec, &codecOptions.dict) < 0) return refuse(problem, damaged);

    std::unique_ptr<AVPacket, PacketDeleter> packet(av.av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av.av_frame_alloc());
    if (!packet || !frame) return refuse(problem, QStringLiteral("memória insuficiente"));
    bool got = false;
    bool flushed = false;
    // Packets of other streams count towards the limit too, which bounds the work on a file whose
    // video never yields a picture. Errors from sending are ignored: a damaged packet merely
    // produces no frame, and the next one is tried.
    for (int n = 0; !got && n < kMaxPacketsRead; ++n) {
        const int read = flushed ? AVERROR_EOF : av.av_read_frame(format.get(), packet.get());
        if (read < 0) {
            // The first failed read, whether end or error, starts the drain and still falls
            // through to one receive. If that gives nothing, the next round arrives here and
            // stops.
            if (flushed) break;
            flushed = true;
            av.avcodec_send_packet(decoder.get(), nullptr); // drain what the decoder holds
        } else {
            const bool ours = packet->stream_index == stream;
            if (ours) av.avcodec_send_packet(decoder.get(), packet.get());
            // Needed for skipped packets as well, since the same packet object is reused for each
            // read. The decoder keeps its own reference to any data it still needs.
            av.av_packet_unref(packet.get());
            if (!ours) continue;
        }
        got = av.avcodec_receive_frame(decoder.get(), frame.get()) == 0;
    }
    if (!got) return refuse(problem, damaged);
    const int width = frame->width, height = frame->height;
    if (!sizeAllowed(width, height, maxPixels)) return refuse(problem, tooLargeReason(width, height));

    // Source and target sizes are equal, so only the pixel format changes. AV_PIX_FMT_RGB32 is a
    // native-endian 32-bit value with alpha on top, the same layout as QRgb.
    std::unique_ptr<SwsContext, ScaleDeleter> scale(
        av.sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_RGB32,
                          SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scale) return refuse(problem, damaged);
    Picture p;
    p.image = QImage(width, height, QImage::Format_RGB32);
    if (p.image.isNull()) return refuse(problem, QStringLiteral("memória insuficiente para a imagem"));
    // swscale takes arrays of planes; packed RGB uses only the first. The stride comes from the
    // QImage, whose rows may be padded.
    uint8_t* planes[4] = {p.image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(p.image.bytesPerLine()), 0, 0, 0};
    // The return value is the number of rows written, so anything but the full height means an
    // incomplete picture.
    if (av.sws_scale(scale.get(), frame->data, frame->linesize, 0, height, planes, strides) != height)
        return refuse(problem, damaged);
    // AV_PIX_FMT_RGB32 carries the source's alpha; the picture is opaque.
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 expects 0xFF in the top byte, so it is forced: 0x00102030 becomes
        // 0xFF102030.
        auto* row = reinterpret_cast<QRgb*>(p.image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] |= 0xFF000000u;
    }
    return p;
}

} // namespace imaging
