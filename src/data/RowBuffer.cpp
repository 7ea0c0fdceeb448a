/*
 * Packs each committed row into one record in the arena and files its address in chunks of
 * RowsPerChunk pointers, also from the arena, so neither the records nor the earlier chunks ever
 * move.
 */
#include "data/RowBuffer.h"

#include "data/RowRecord.h"

RowBuffer::RowBuffer(int AFieldCount) : FieldCount(AFieldCount), Writer(AFieldCount), Offsets(AFieldCount) {}

void RowBuffer::PutWhole(const QVariant& AValue) {
    // A deque keeps its elements in place as it grows at the end, so the pointer in the cell stays
    // valid.
    Writer.Put(RowCell::Variant(&Whole.emplace_back(AValue)));
}

void RowBuffer::Put(const QVariant& AValue) {
    Put(RowCell::Of(AValue));
}

void RowBuffer::CommitRow() {
    if (Rows % RowsPerChunk == 0) {
        Chunks.push_back(
            static_cast<const char**>(Bytes.Allocate(RowsPerChunk * sizeof(const char*), alignof(const char*))));
    }
    char* record = static_cast<char*>(Bytes.Allocate(std::size_t(Writer.Size()), 2));
    Writer.Finish(record);
    Chunks.back()[Rows % RowsPerChunk] = record;
    ++Rows;
}

void RowBuffer::DecodeRow(int ARow, const char* ARecord) const {
    RowRecord::Offsets(ARecord, FieldCount, Offsets.data());
    DecodedRow = ARow;
}
