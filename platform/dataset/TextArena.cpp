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
    // Names are mostly ASCII: widen that part here and hand the decoder only the rest, which starts
    // on a character boundary.
    qsizetype ascii = 0;
    while (ascii < bytes && uchar(utf8[ascii]) < 0x80) {
        begin[ascii] = char16_t(uchar(utf8[ascii]));
        ++ascii;
    }
    auto* end = begin + ascii;
    if (ascii < bytes) {
        QStringDecoder& decoder = ascii == 0 ? m_decoder : m_decoderAfterAscii;
        end = reinterpret_cast<char16_t*>(decoder.appendToBuffer(
            reinterpret_cast<QChar*>(end), QByteArrayView(utf8 + ascii, bytes - ascii)));
    }
    *end = u'\0';
    const qsizetype size = end - begin;
    m_free = end + 1;
    m_left -= size + 1;
    m_block->ref();
    return QString(QString::DataPointer(m_block, begin, size));
}
