/*
 * Builds one row's record in a growing buffer, with the kind bytes first and the payloads after,
 * then copies the finished record into room the store owns. A text of at least
 * RecentTexts::MinBytes is either written as the address of a length stored earlier (Shared), or
 * stored inline and noted in NewTexts by its offsets. Only Finish, once the text's final address
 * is known, hands it to Recent. Put must run FieldCount times between Clear and Finish.
 */
#include "data/RowRecordWriter.h"

#include <algorithm>
#include <cstring>

namespace {
/// Room for a row's record kept between rows; a row of long values that needed more gives it back when finished.
constexpr std::size_t KeptRecordRoom = 64 << 10;
} // namespace

RowRecordWriter::RowRecordWriter(int AFieldCount) : FieldCount(AFieldCount), Recent(AFieldCount) {
    Clear();
}

// Grows to at least double the current size, so appends cost amortized constant time; for example,
// a size of 256 with Used 250 and ABytes 8 becomes 512.
void RowRecordWriter::Grow(std::size_t ABytes) {
    Record.resize(std::max(Record.size() * 2, Used + ABytes));
}

std::uint8_t RowRecordWriter::PutText(const RowCell& ACell) {
    const RowCell::TKind kind = ACell.Kind();
    const auto stored = static_cast<std::uint8_t>(kind);
    if (!ACell.Data()) {
        return std::uint8_t(stored | RowRecord::NoData);
    }
    const auto count = std::uint32_t(ACell.Size());
    const std::uint32_t bytes = count * std::uint32_t(RowRecord::UnitSize(kind));
    if (bytes >= RecentTexts::MinBytes) {
        // The payload becomes the earlier length's address, sizeof(const char*) bytes, which is
        // what RowRecord reads for a Shared kind.
        if (const char* earlier = Recent.Find(Cells, stored, ACell.Data(), bytes)) {
            Append(earlier);
            return std::uint8_t(stored | RowRecord::Shared);
        }
    }
    const std::size_t length = Used;
    std::uint32_t rest = count;
    // For example, count 300 (0x12C) is written as 0xAC, then 0x02.
    for (; rest >= 0x80; rest >>= 7) {
        Append(char((rest & 0x7f) | 0x80));
    }
    Append(char(rest));
    // The record lands at an even address: an even offset here is an even address there.
    if (kind == RowCell::TKind::Utf16 && Used % 2) {
        Append(char(0));
    }
    const std::size_t data = Used;
    std::memcpy(Room(bytes), ACell.Data(), bytes);
    if (bytes >= RecentTexts::MinBytes) {
        // Offsets rather than addresses are kept, because Record may reallocate before Finish;
        // Finish turns them into addresses inside ARoom.
        NewTexts.push_back({Cells, stored, bytes, length, data});
    }
    return stored;
}

void RowRecordWriter::Finish(char* ARoom) {
    Q_ASSERT(Cells == FieldCount);
    std::memcpy(ARoom, Record.data(), Used);
    for (const NewText& text : NewTexts) {
        Recent.Remember(text.Field, text.Kind, ARoom + text.Stored, ARoom + text.Data, text.Bytes);
    }
    if (Record.size() > KeptRecordRoom) {
        // Swapping with an empty vector frees the capacity itself; Clear then makes a fresh
        // 256-byte buffer.
        std::vector<char>().swap(Record);
    }
    Clear();
}

void RowRecordWriter::Clear() {
    Cells = 0;
    NewTexts.clear();
    // The payloads start past the padded kinds; for example, 3 fields reserve 4 bytes.
    Used = std::size_t(RowRecord::KindsSize(FieldCount));
    if (Record.size() < Used) {
        Record.resize(std::max<std::size_t>(Used, 256));
    }
}
