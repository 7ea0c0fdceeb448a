#include "data/RowRecord.h"

#include <cstring>

namespace {

using TKind = RowCell::TKind;

template <typename T> T Load(const char* AAt) {
    T value;
    std::memcpy(&value, AAt, sizeof(T));
    return value;
}

/// The length stored at AAt into ACount; returns where the text's bytes begin.
const char* ReadText(const char* AAt, TKind AKind, std::uint32_t& ACount) {
    std::uint32_t count = 0;
    int shift = 0;
    std::uint8_t byte = 0;
    do {
        byte = static_cast<std::uint8_t>(*AAt++);
        count |= std::uint32_t(byte & 0x7f) << shift;
        shift += 7;
    } while (byte & 0x80);
    ACount = count;
    if (AKind == TKind::Utf16 && (reinterpret_cast<std::uintptr_t>(AAt) & 1)) {
        ++AAt;
    }
    return AAt;
}

std::uint32_t PayloadSize(const char* AAt, std::uint8_t AStored) {
    const auto kind = TKind(AStored & RowRecord::KindBits);
    switch (kind) {
    case TKind::Null:
        return 0;
    case TKind::Boolean:
        return 1;
    case TKind::Integer:
        return 4;
    case TKind::Ascii:
    case TKind::Utf16:
    case TKind::Bytes: {
        if (AStored & RowRecord::NoData) {
            return 0;
        }
        if (AStored & RowRecord::Shared) {
            return sizeof(const char*);
        }
        std::uint32_t count = 0;
        const char* data = ReadText(AAt, kind, count);
        return std::uint32_t(data - AAt) + count * std::uint32_t(RowRecord::UnitSize(kind));
    }
    default:
        return 8;
    }
}

} // namespace

void RowRecord::Offsets(const char* ARecord, int AFieldCount, std::uint32_t* AOffsets) {
    std::uint32_t offset = std::uint32_t(KindsSize(AFieldCount));
    for (int i = 0; i < AFieldCount; ++i) {
        AOffsets[i] = offset;
        offset += PayloadSize(ARecord + offset, static_cast<std::uint8_t>(ARecord[i]));
    }
}

RowCell RowRecord::Cell(const char* ARecord, int AField, std::uint32_t AOffset) {
    const auto stored = static_cast<std::uint8_t>(ARecord[AField]);
    const auto kind = TKind(stored & KindBits);
    const char* at = ARecord + AOffset;
    switch (kind) {
    case TKind::Null:
        return {};
    case TKind::Boolean:
        return RowCell::Number(kind, *at);
    case TKind::Integer:
        return RowCell::Number(kind, Load<std::int32_t>(at));
    case TKind::Real:
        return RowCell::Real(Load<double>(at));
    case TKind::Variant:
        return RowCell::Variant(Load<const QVariant*>(at));
    case TKind::Ascii:
    case TKind::Utf16:
    case TKind::Bytes: {
        if (stored & NoData) {
            return RowCell::Text(kind, nullptr, 0);
        }
        std::uint32_t count = 0;
        const char* data = ReadText(stored & Shared ? Load<const char*>(at) : at, kind, count);
        return RowCell::Text(kind, data, count);
    }
    default:
        return RowCell::Number(kind, Load<qint64>(at));
    }
}
