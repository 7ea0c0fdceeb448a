#pragma once

#include "data/ByteArena.h"
#include "data/RowCell.h"
#include "data/RowRecord.h"
#include "data/RowRecordWriter.h"

#include <deque>
#include <vector>

/// The fetched rows of an open row set. A row is read in cell by cell (Put) and kept packed (see RowRecord) in the
/// buffer's arena, whose blocks the next row set reuses instead of having them faulted in afresh; appending never
/// moves earlier rows. A buffer belongs to one thread: reading a cell may remember where the cells of its row lie.
class RowBuffer {
public:
    explicit RowBuffer(int AFieldCount);
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;

    int RowCount() const { return Rows; }
    /// Adds ACell as the next cell of the row being read in, its text, bytes or value kept whole copied into the
    /// buffer (ACell may point into the back end's row). The row counts only once CommitRow is called.
    void Put(const RowCell& ACell) {
        if (ACell.Kind() == RowCell::TKind::Variant) {
            PutWhole(ACell.VariantValue());
        } else {
            Writer.Put(ACell);
        }
    }
    /// A cell of AValue (see RowCell::Of) put as above.
    void Put(const QVariant& AValue);
    /// Counts the row whose cells were put, one per field.
    void CommitRow();
    /// Forgets the cells put since the last commit, for a row that could not be read.
    void DiscardRow() { Writer.Clear(); }
    /// ARow < RowCount(), AField < the field count. Its text or bytes last as long as the buffer.
    RowCell At(int ARow, int AField) const {
        const char* record = Chunks[std::size_t(ARow / RowsPerChunk)][ARow % RowsPerChunk];
        if (ARow != DecodedRow) {
            DecodeRow(ARow, record);
        }
        return RowRecord::Cell(record, AField, Offsets[std::size_t(AField)]);
    }

private:
    static constexpr int RowsPerChunk = 1024;

    /// Puts a cell of a copy of AValue that the buffer keeps.
    void PutWhole(const QVariant& AValue);
    void DecodeRow(int ARow, const char* ARecord) const;

    int FieldCount = 0;
    int Rows = 0;
    // Declared before the chunks so that it outlives them.
    ByteArena Bytes;
    /// Room for the addresses of RowsPerChunk records each, in the arena.
    std::vector<const char**> Chunks;
    /// Values of back ends that give QVariants, where the records of their rows point.
    std::deque<QVariant> Whole;
    RowRecordWriter Writer;
    /// Where the cells of the row read last lie in its record: a walk reads every cell of a row in turn.
    mutable int DecodedRow = -1;
    mutable std::vector<std::uint32_t> Offsets;
};
