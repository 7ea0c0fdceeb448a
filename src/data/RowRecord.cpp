#include "data/RowRecord.h"

#include <bit>
#include <cstring>

// The low bytes of a word are its first bytes: an Integer cell keeps them alone.
static_assert(std::endian::native == std::endian::little);

namespace {

using TKind = RowCell::TKind;

/// The length of a text stored at AAt (not Shared) into ACount; returns where its units begin.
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
    if (!RowRecord::IsText(kind)) {
        return std::uint32_t(RowRecord::WordSize(kind));
    }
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
    if (!IsText(kind)) {
        std::uint64_t word = 0;
        if (kind == TKind::Integer) {
            std::int32_t number = 0;
            std::memcpy(&number, at, sizeof(number));
            word = std::uint64_t(qint64(number));
        } else if (kind != TKind::Null) {
            std::memcpy(&word, at, sizeof(word));
        }
        return RowCell::OfWord(kind, word);
    }
    if (stored & NoData) {
        return RowCell::Text(kind, nullptr, 0);
    }
    if (stored & Shared) {
        std::memcpy(&at, at, sizeof(at));
    }
    std::uint32_t count = 0;
    const char* data = ReadText(at, kind, count);
    return RowCell::Text(kind, data, count);
}
