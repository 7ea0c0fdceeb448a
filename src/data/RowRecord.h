#pragma once

#include "data/RowCell.h"

#include <cstdint>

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
    static bool IsText(RowCell::TKind AKind) {
        return AKind == RowCell::TKind::Ascii || AKind == RowCell::TKind::Utf16 || AKind == RowCell::TKind::Bytes;
    }
    /// Bytes a text payload's unit takes: 2 for Utf16, 1 for the other text kinds.
    static int UnitSize(RowCell::TKind AKind) { return AKind == RowCell::TKind::Utf16 ? 2 : 1; }
    /// Bytes of the payload of a cell of AKind, not a text kind.
    static int WordSize(RowCell::TKind AKind) {
        return AKind == RowCell::TKind::Null ? 0 : AKind == RowCell::TKind::Integer ? 4 : 8;
    }

    /// The offset from the record's start of each of its AFieldCount cells' payloads, into AOffsets.
    static void Offsets(const char* ARecord, int AFieldCount, std::uint32_t* AOffsets);
    /// Cell AField of the record, its payload at AOffset (see Offsets). A text points into the record or into the
    /// record its Shared payload names.
    static RowCell Cell(const char* ARecord, int AField, std::uint32_t AOffset);
};
