#pragma once

#include "platform/report/ReportPage.h"

#include <QByteArray>
#include <QString>

// The saved report file (".qrp"): a versioned container of the prepared pages and the title.
//
//   magic "AQRP\r\n\x1a\n", u16 major version, u16 minor version, u32 flags (0),
//   string title, u32 page count, pages, u32 CRC-32 of every byte before it.
//
// All numbers are little-endian; strings and blobs are a u32 byte count followed by the bytes
// (strings in UTF-8). The reader checks every length and count against the bytes that are really
// there before it allocates anything, and refuses a damaged or foreign file with one error.
namespace reportfile {

inline constexpr quint16 kMajorVersion = 1;
inline constexpr quint16 kMinorVersion = 0;
// Larger files are refused before they are read: a report of a few pages with photographs is a
// few megabytes.
inline constexpr qint64 kMaxFileSize = qint64(256) * 1024 * 1024;

// A page side beyond this is no sheet a printer takes (A0 is 841 x 1189 mm): such a page would become
// a raster of gigabytes at export, so the reader refuses it.
inline constexpr double kMaxPageSide = 1250.0; // mm

QByteArray serialize(const Report& report);
// Throws AppError("Arquivo de relatório inválido ou danificado") for anything that is not a
// complete report file of a version this reader knows.
Report parse(const QByteArray& bytes);

// Writes the file in one piece (a failed write leaves an existing file as it was). Throws AppError.
void save(const QString& path, const Report& report);
// Throws AppError naming the file when it cannot be read or is not a valid report file.
Report load(const QString& path);

} // namespace reportfile
