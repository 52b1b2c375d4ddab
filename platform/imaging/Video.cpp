#include "platform/imaging/Video.h"

#include <QIODevice>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace imaging {

namespace {

constexpr int kIoBufferSize = 64 * 1024;
constexpr int kMaxPacketsRead = 2000; // the first picture must come within these

int readPacket(void* opaque, uint8_t* buffer, int size)
{
    const qint64 n = static_cast<QIODevice*>(opaque)->read(reinterpret_cast<char*>(buffer), size);
    return n > 0 ? int(n) : AVERROR_EOF;
}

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

struct IoDeleter
{
    void operator()(AVIOContext* io) const
    {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FormatDeleter
{
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecDeleter
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleDeleter
{
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

Picture refuse(QString* problem, const QString& why)
{
    *problem = why;
    return {};
}

} // namespace

bool looksLikeAvi(QByteArrayView d)
{
    return d.size() >= 12 && d.startsWith("RIFF") && d.sliced(8, 4) == QByteArrayView("AVI ");
}

Picture decodeAviFirstFrame(QIODevice* device, QString* problem, qint64 maxPixels)
{
    av_log_set_level(AV_LOG_QUIET);
    const QString damaged = QStringLiteral("dados AVI danificados ou sem vídeo legível");
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!ioBuffer) return refuse(problem, QStringLiteral("memória insuficiente"));
    std::unique_ptr<AVIOContext, IoDeleter> io(
        avio_alloc_context(ioBuffer, kIoBufferSize, 0, device, readPacket, nullptr, seek));
    if (!io) {
        av_free(ioBuffer);
        return refuse(problem, QStringLiteral("memória insuficiente"));
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return refuse(problem, QStringLiteral("memória insuficiente"));
    raw->pb = io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the AVI demuxer: the bytes are never handed to other container parsers.
    if (avformat_open_input(&raw, nullptr, av_find_input_format("avi"), nullptr) < 0)
        return refuse(problem, damaged); // raw is freed on failure
    std::unique_ptr<AVFormatContext, FormatDeleter> format(raw);

    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return refuse(problem, QStringLiteral("o AVI não tem vídeo"));
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return refuse(problem, QStringLiteral("o vídeo do AVI usa um codificador que o programa não lê"));
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0)
        return refuse(problem, damaged);
    decoder->thread_count = 1;
    decoder->max_pixels = maxPixels; // also for a size the stream changes to later
    if (!sizeAllowed(decoder->width, decoder->height, maxPixels) && decoder->width > 0 && decoder->height > 0)
        return refuse(problem, tooLargeReason(decoder->width, decoder->height));
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return refuse(problem, damaged);

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame) return refuse(problem, QStringLiteral("memória insuficiente"));
    bool got = false;
    bool flushed = false;
    for (int n = 0; !got && n < kMaxPacketsRead; ++n) {
        const int read = flushed ? AVERROR_EOF : av_read_frame(format.get(), packet.get());
        if (read < 0) {
            if (flushed) break;
            flushed = true;
            avcodec_send_packet(decoder.get(), nullptr); // drain what the decoder holds
        } else {
            const bool ours = packet->stream_index == stream;
            if (ours) avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
            if (!ours) continue;
        }
        got = avcodec_receive_frame(decoder.get(), frame.get()) == 0;
    }
    if (!got) return refuse(problem, damaged);
    const int width = frame->width, height = frame->height;
    if (!sizeAllowed(width, height, maxPixels)) return refuse(problem, tooLargeReason(width, height));

    std::unique_ptr<SwsContext, ScaleDeleter> scale(
        sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_RGB32,
                       SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scale) return refuse(problem, damaged);
    Picture p;
    p.image = QImage(width, height, QImage::Format_RGB32);
    if (p.image.isNull()) return refuse(problem, QStringLiteral("memória insuficiente para a imagem"));
    uint8_t* planes[4] = {p.image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(p.image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scale.get(), frame->data, frame->linesize, 0, height, planes, strides) != height)
        return refuse(problem, damaged);
    // AV_PIX_FMT_RGB32 carries the source's alpha; the picture is opaque.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p.image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] |= 0xFF000000u;
    }
    return p;
}

} // namespace imaging
