// libFuzzer target: the object-block reader must never crash, whatever the photo blob holds.
#include "platform/imageview/ObjectBlock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray blob = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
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
