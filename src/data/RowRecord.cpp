#include "data/RowRecord.h"

#include <array>

namespace {

using TKind = RowCell::TKind;

/// The size of a cell's payload by its kind byte, for all but the texts whose length is stored in front of them.
constexpr std::uint8_t Varying = 0xff;
constexpr std::array<std::uint8_t, 256> PayloadSizes = [] {
    std::array<std::uint8_t, 256> sizes{};
    for (std::size_t stored = 0; stored < sizes.size(); ++stored) {
        const auto kind = TKind(stored & RowRecord::KindBits);
        if (!RowRecord::IsText(kind)) {
            sizes[stored] = std::uint8_t(RowRecord::WordSize(kind));
        } else if (stored & RowRecord::NoData) {
            sizes[stored] = 0;
        } else if (stored & RowRecord::Shared) {
            sizes[stored] = sizeof(const char*);
        } else {
            sizes[stored] = Varying;
        }
    }
    return sizes;
}();

} // namespace

// Read by a table rather than by the kinds' rules: it runs for every row a walk reaches.
void RowRecord::Offsets(const char* ARecord, int AFieldCount, std::uint32_t* AOffsets) {
    std::uint32_t offset = std::uint32_t(KindsSize(AFieldCount));
    for (int i = 0; i < AFieldCount; ++i) {
        AOffsets[i] = offset;
        const auto stored = static_cast<std::uint8_t>(ARecord[i]);
        const std::uint8_t size = PayloadSizes[stored];
        if (size != Varying) {
            offset += size;
            continue;
        }
        const auto kind = TKind(stored & KindBits);
        std::uint32_t count = 0;
        const char* data = ReadLength(ARecord + offset, kind, count);
        offset = std::uint32_t(data - ARecord) + count * std::uint32_t(UnitSize(kind));
    }
}
