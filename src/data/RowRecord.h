#pragma once

#include "data/RowCell.h"

#include <bit>
#include <cstdint>
#include <cstring>

// The low bytes of a word are its first bytes: an Integer cell keeps them alone.
static_assert(std::endian::native == std::endian::little);

/// The packed form in which a row store keeps one row: a value costs only the bytes its kind needs, and a text that
/// its field stored lately is not stored again.
///
/// A record starts at an even address with one kind byte per cell (a RowCell::TKind, with the flags below), padded to
/// an even count; the cells' payloads follow in field order:
/// - Null: none; Integer: the low 4 bytes of the cell's word (RowCell::Word); any other kind but text: the whole
///   8-byte word (for Variant, the address of the row store's QVariant);
/// - Ascii, Utf16, Bytes: the length (bytes, or UTF-16 code units) in 7-bit groups, low group first, each but the
///   last with its top bit set; then, for Utf16, one byte of padding where needed to reach an even address; then the
///   bytes. With Shared, the address of such a length stored before in a record of the same store instead; with
///   NoData (a null text or null bytes), none.
/// Payloads are not aligned and are read by copying, except UTF-16 units, which readers take in place.
class RowRecord {
public:
    static constexpr std::uint8_t Shared = 0x80;
    static constexpr std::uint8_t NoData = 0x40;
    static constexpr std::uint8_t KindBits = 0x3f;

    /// Bytes of the kinds at the start of a record of AFieldCount cells.
    static constexpr int KindsSize(int AFieldCount) { return (AFieldCount + 1) & ~1; }
    static constexpr bool IsText(RowCell::TKind AKind) {
        return AKind == RowCell::TKind::Ascii || AKind == RowCell::TKind::Utf16 || AKind == RowCell::TKind::Bytes;
    }
    /// Bytes a text payload's unit takes: 2 for Utf16, 1 for the other text kinds.
    static constexpr int UnitSize(RowCell::TKind AKind) { return AKind == RowCell::TKind::Utf16 ? 2 : 1; }
    /// Bytes of the payload of a cell of AKind, not a text kind.
    static constexpr int WordSize(RowCell::TKind AKind) {
        return AKind == RowCell::TKind::Null ? 0 : AKind == RowCell::TKind::Integer ? 4 : 8;
    }

    /// The offset from the record's start of each of its AFieldCount cells' payloads, into AOffsets.
    static void Offsets(const char* ARecord, int AFieldCount, std::uint32_t* AOffsets);
    /// Cell AField of the record, its payload at AOffset (see Offsets). A text points into the record or into the
    /// record its Shared payload names. Inline: a walk reads one per value.
    static RowCell Cell(const char* ARecord, int AField, std::uint32_t AOffset) {
        const auto stored = static_cast<std::uint8_t>(ARecord[AField]);
        const auto kind = RowCell::TKind(stored & KindBits);
        const char* at = ARecord + AOffset;
        if (!IsText(kind)) {
            std::uint64_t word = 0;
            if (kind == RowCell::TKind::Integer) {
                std::int32_t number = 0;
                std::memcpy(&number, at, sizeof(number));
                word = std::uint64_t(qint64(number));
            } else if (kind != RowCell::TKind::Null) {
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
        const char* data = ReadLength(at, kind, count);
        return RowCell::Text(kind, data, count);
    }

private:
    /// The length of a text stored at AAt (not Shared) into ACount; returns where its units begin.
    static const char* ReadLength(const char* AAt, RowCell::TKind AKind, std::uint32_t& ACount) {
        std::uint32_t count = 0;
        int shift = 0;
        std::uint8_t byte = 0;
        do {
            byte = static_cast<std::uint8_t>(*AAt++);
            count |= std::uint32_t(byte & 0x7f) << shift;
            shift += 7;
        } while (byte & 0x80);
        ACount = count;
        if (AKind == RowCell::TKind::Utf16 && (reinterpret_cast<std::uintptr_t>(AAt) & 1)) {
            ++AAt;
        }
        return AAt;
    }
};
