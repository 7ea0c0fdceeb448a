#pragma once

#include "data/RecentTexts.h"
#include "data/RowCell.h"
#include "data/RowRecord.h"

#include <QtGlobal>

#include <cstdint>
#include <cstring>
#include <vector>

/// Builds the records (see RowRecord) of a row store's rows, one row at a time, cell by cell; a text that its field
/// stored lately in a finished record is referred to instead of copied again.
class RowRecordWriter {
public:
    explicit RowRecordWriter(int AFieldCount);

    /// Adds ACell as the row's next cell, its text or bytes copied. A Variant cell's value must last as long as the
    /// records (the row store keeps it).
    void Put(const RowCell& ACell) {
        Q_ASSERT(Cells < FieldCount);
        const RowCell::TKind kind = ACell.Kind();
        if (RowRecord::IsText(kind)) {
            const std::uint8_t stored = PutText(ACell);
            Record[std::size_t(Cells++)] = static_cast<char>(stored);
            return;
        }
        // The whole word is written, whatever its size, and the record grows by its size alone: no branch by kind.
        const std::uint64_t word = ACell.Word();
        std::memcpy(Room(sizeof(word)), &word, sizeof(word));
        Used -= sizeof(word) - std::size_t(RowRecord::WordSize(kind));
        Record[std::size_t(Cells++)] = static_cast<char>(kind);
    }
    /// Bytes of the record of the row built so far.
    qsizetype Size() const { return qsizetype(Used); }
    /// Writes the record to ARoom (Size() bytes at an even address, lasting as long as the store) and starts the next
    /// row.
    void Finish(char* ARoom);
    /// Forgets the row being built.
    void Clear();

private:
    /// The text's payload appended; returns its kind byte, flags and all.
    std::uint8_t PutText(const RowCell& ACell);
    /// ABytes more at the record's end.
    char* Room(std::size_t ABytes) {
        if (Used + ABytes > Record.size()) {
            Grow(ABytes);
        }
        char* room = Record.data() + Used;
        Used += ABytes;
        return room;
    }
    void Grow(std::size_t ABytes);
    template <typename T> void Append(T AValue) { std::memcpy(Room(sizeof(T)), &AValue, sizeof(T)); }

    int FieldCount = 0;
    int Cells = 0;
    std::vector<char> Record; ///< the kinds, then the payloads: the first Used bytes
    std::size_t Used = 0;
    /// Texts of the row stored inline that the next rows may refer to: field, offsets of the length and the bytes.
    struct NewText {
        int Field;
        std::uint8_t Kind;
        std::uint32_t Bytes;
        std::size_t Stored;
        std::size_t Data;
    };
    std::vector<NewText> NewTexts;
    RecentTexts Recent;
};
