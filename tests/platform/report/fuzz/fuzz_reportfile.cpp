// Feeds arbitrary bytes to the report-file reader. Every input must either parse or raise
// AppError; a crash, a leak or a sanitizer report is a fault. Each input is also tried with its
// checksum made right, so that mutations reach the structural checks behind it.
#include "core/AppError.h"
#include "platform/report/ReportFile.h"

#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <zlib.h>

namespace {

void tryParse(const QByteArray& bytes)
{
    try {
        const Report report = reportfile::parse(bytes);
        // What was read must write and read back unchanged (a later minor version reads as ours).
        const QByteArray written = reportfile::serialize(report);
        if (!(reportfile::parse(written) == report)) __builtin_trap();
    } catch (const AppError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    tryParse(bytes);
    if (bytes.size() >= 4) {
        QByteArray sealed = bytes.left(bytes.size() - 4);
        const quint32 crc = qToLittleEndian(
            quint32(crc32(0, reinterpret_cast<const Bytef*>(sealed.constData()), uInt(sealed.size()))));
        sealed.append(reinterpret_cast<const char*>(&crc), 4);
        tryParse(sealed);
    }
    return 0;
}
