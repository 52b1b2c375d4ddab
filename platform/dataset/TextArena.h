// Text cells of one result decoded into shared blocks instead of one allocation per cell.
#pragma once

#include <QString>
#include <QStringDecoder>

// A listing of 100,000 names costs a few dozen allocations instead of 100,000, and as many fewer frees
// when it is closed. Each string holds a reference to its block, so it stays valid after the arena and
// the result are gone; a string that is changed while others share its block gets memory of its own,
// as any shared QString does. A long text gets its own allocation, so a block stays small and a kept
// string holds little memory.
class TextArena
{
public:
    TextArena() = default;
    ~TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // The same string as QString::fromUtf8(utf8, bytes).
    QString fromUtf8(const char* utf8, qsizetype bytes);

private:
    void startBlock();

    using Block = QTypedArrayData<char16_t>;
    Block* m_block = nullptr;
    char16_t* m_free = nullptr;
    qsizetype m_left = 0;
    // As QString::fromUtf8: a byte order mark that begins the text is dropped, one further on is kept.
    QStringDecoder m_decoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    QStringDecoder m_decoderAfterStart{QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                                   QStringConverter::Flag::ConvertInitialBom};
};
