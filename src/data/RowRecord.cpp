#include "data/RowRecord.h"

#include <bit>
#include <cstring>

// The low bytes of a word are its first bytes: an Integer cell keeps them alone.
static_assert(std::endian::native == std::endian::little);

namespace {

using TKind = RowCell::TKind;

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

/// The cell stored at AAt with the kind byte AStored; AAt moves past its payload.
RowCell ReadCell(const char*& AAt, std::uint8_t AStored) {
    const auto kind = TKind(AStored & RowRecord::KindBits);
    if (!RowRecord::IsText(kind)) {
        std::uint64_t word = 0;
        if (kind == TKind::Integer) {
            std::int32_t number = 0;
            std::memcpy(&number, AAt, sizeof(number));
            word = std::uint64_t(qint64(number));
        } else if (kind != TKind::Null) {
            std::memcpy(&word, AAt, sizeof(word));
        }
        AAt += RowRecord::WordSize(kind);
        return RowCell::OfWord(kind, word);
    }
    if (AStored & RowRecord::NoData) {
        return RowCell::Text(kind, nullptr, 0);
    }
    std::uint32_t count = 0;
    if (AStored & RowRecord::Shared) {
        const char* text = nullptr;
        std::memcpy(&text, AAt, sizeof(text));
        AAt += sizeof(text);
        const char* data = ReadText(text, kind, count);
        return RowCell::Text(kind, data, count);
    }
    const char* data = ReadText(AAt, kind, count);
    AAt = data + std::size_t(count) * std::size_t(RowRecord::UnitSize(kind));
    return RowCell::Text(kind, data, count);
}

} // namespace

void RowRecord::Decode(const char* ARecord, int AFieldCount, RowCell* ACells) {
    const char* at = ARecord + KindsSize(AFieldCount);
    for (int i = 0; i < AFieldCount; ++i) {
        ACells[i] = ReadCell(at, static_cast<std::uint8_t>(ARecord[i]));
    }
}
