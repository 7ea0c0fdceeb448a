#include "data/RowBuffer.h"

#include "data/RowRecord.h"

RowBuffer::RowBuffer(int AFieldCount) : FieldCount(AFieldCount), Writer(AFieldCount), Offsets(AFieldCount) {}

void RowBuffer::Put(const RowCell& ACell) {
    if (ACell.Kind() == RowCell::TKind::Variant) {
        Writer.Put(RowCell::Variant(&Whole.emplace_back(ACell.VariantValue())));
    } else {
        Writer.Put(ACell);
    }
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

RowCell RowBuffer::At(int ARow, int AField) const {
    const char* record = Chunks[std::size_t(ARow / RowsPerChunk)][ARow % RowsPerChunk];
    if (ARow != DecodedRow) {
        RowRecord::Offsets(record, FieldCount, Offsets.data());
        DecodedRow = ARow;
    }
    return RowRecord::Cell(record, AField, Offsets[std::size_t(AField)]);
}
