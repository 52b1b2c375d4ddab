#pragma once

#include "platform/imageview/VectorObject.h"

#include <QByteArray>
#include <QString>

// The object block stored after the photo's JPEG in the photo blob:
//
//   payload | trailer
//   trailer = payload size (u32) | CRC-32 of payload (u32) | version (u16) | reserved (u16) | "APRMOBJS"
//
// all little-endian, so the block is found from the end of the blob. Payload version 1:
//   measure scale (f64) | object count (u32) | objects
//   object = kind, flags, line style, fill style, start mark, end mark, ruler unit, reserved (u8 each)
//            | line colour (u32 ARGB) | fill colour (u32 ARGB) | line width (u32) | points (f64 x, y each)
struct ObjectBlock
{
    ObjectList objects;
    double measureScale = 1.0;

    bool operator==(const ObjectBlock&) const = default;
};

inline constexpr quint16 kObjectBlockVersion = 1;
inline constexpr int kObjectBlockTrailerSize = 20;

QByteArray encodeObjectBlock(const ObjectBlock& block);

struct ObjectBlockRead
{
    enum class Status
    {
        None,
        Ok,
        Damaged,
        UnknownVersion
    };
    Status status = Status::None;
    ObjectBlock block;       // filled when Ok
    qsizetype imageSize = 0; // bytes before the block (the whole blob when there is none)
    QString problem;         // why the block could not be read
};

// Looks for the block at the end of `blob` and reads it. Never throws; any inconsistency (sizes,
// checksum, values out of range, trailing bytes) gives Damaged.
ObjectBlockRead readObjectBlock(const QByteArray& blob);
