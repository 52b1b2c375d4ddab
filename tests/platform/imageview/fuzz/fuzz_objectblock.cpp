// libFuzzer target: the object-block reader must never crash, whatever the photo blob holds.
//
// The first input byte chooses how the rest is fed: even, with the block's CRC-32 made right for
// the payload its trailer points at, so that mutations reach the payload reader behind the
// checksum; odd, as it is, which nearly always stops at the checksum.
#include "platform/imageview/ObjectBlock.h"

#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <zlib.h>

namespace {

void sealChecksum(QByteArray& blob)
{
    if (blob.size() < kObjectBlockTrailerSize) return;
    char* trailer = blob.data() + blob.size() - kObjectBlockTrailerSize;
    const quint32 payloadSize = qFromLittleEndian<quint32>(trailer);
    const qsizetype room = blob.size() - kObjectBlockTrailerSize;
    if (qsizetype(payloadSize) > room) return;
    const auto* payload = reinterpret_cast<const Bytef*>(blob.constData() + room - qsizetype(payloadSize));
    qToLittleEndian(quint32(crc32(crc32(0L, Z_NULL, 0), payload, uInt(payloadSize))), trailer + 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    QByteArray blob(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if ((data[0] & 1) == 0) sealChecksum(blob);
    const ObjectBlockRead r = readObjectBlock(blob);
    if (r.imageSize < 0 || r.imageSize > blob.size()) __builtin_trap();
    if (r.status == ObjectBlockRead::Status::Ok) {
        // What was read is written and read back unchanged.
        const ObjectBlockRead again = readObjectBlock(encodeObjectBlock(r.block));
        if (again.status != ObjectBlockRead::Status::Ok ||
            again.block.objects.size() != r.block.objects.size())
            __builtin_trap();
        for (qsizetype i = 0; i < r.block.objects.size(); ++i)
            if (again.block.objects[i].style != r.block.objects[i].style ||
                again.block.objects[i].kind != r.block.objects[i].kind)
                __builtin_trap();
    }
    return 0;
}
