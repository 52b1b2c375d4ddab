#include "platform/dataset/TextArena.h"

namespace {

// 32 KB blocks; texts longer than a quarter of one are allocated on their own.
constexpr qsizetype kBlockUnits = 16 * 1024;
constexpr qsizetype kLongText = kBlockUnits / 4;

} // namespace

TextArena::~TextArena()
{
    if (m_block && !m_block->deref()) Block::deallocate(m_block);
}

void TextArena::startBlock()
{
    if (m_block && !m_block->deref()) Block::deallocate(m_block);
    const auto [block, data] = Block::allocate(kBlockUnits);
    Q_CHECK_PTR(block);
    m_block = block;
    m_free = data;
    m_left = kBlockUnits;
}

QString TextArena::fromUtf8(const char* utf8, qsizetype bytes)
{
    if (bytes == 0 || bytes >= kLongText) return QString::fromUtf8(utf8, bytes);
    // UTF-8 never decodes to more UTF-16 units than it has bytes; one more for the terminating zero
    // that QString::utf16() promises.
    if (bytes + 1 > m_left) startBlock();
    auto* begin = m_free;
    // Names are ASCII and Latin letters: decode those one- and two-byte characters here and hand the
    // decoder only the rest (other characters, invalid bytes), which starts on a character boundary.
    const auto* in = reinterpret_cast<const uchar*>(utf8);
    qsizetype done = 0;
    auto* end = begin;
    while (done < bytes) {
        const uchar c = in[done];
        if (c < 0x80) {
            *end++ = c;
            ++done;
        } else if (c >= 0xC2 && c <= 0xDF && done + 1 < bytes && (in[done + 1] & 0xC0) == 0x80) {
            *end++ = char16_t(((c & 0x1F) << 6) | (in[done + 1] & 0x3F));
            done += 2;
        } else {
            break;
        }
    }
    if (done < bytes) {
        QStringDecoder& decoder = done == 0 ? m_decoder : m_decoderAfterStart;
        end = reinterpret_cast<char16_t*>(
            decoder.appendToBuffer(reinterpret_cast<QChar*>(end), QByteArrayView(utf8 + done, bytes - done)));
    }
    *end = u'\0';
    const qsizetype size = end - begin;
    m_free = end + 1;
    m_left -= size + 1;
    m_block->ref();
    return QString(QString::DataPointer(m_block, begin, size));
}
