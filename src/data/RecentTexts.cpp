#include "data/RecentTexts.h"

#include <cstring>

namespace {
/// The last eight bytes of a text of eight or more: where keys and numbers of a column differ, when they do.
std::uint64_t Tail(const char* AData, std::uint32_t ABytes) {
    std::uint64_t tail = 0;
    std::memcpy(&tail, AData + ABytes - sizeof(tail), sizeof(tail));
    return tail;
}
} // namespace

const char* RecentTexts::Find(int AField, std::uint8_t AKind, const char* AData, std::uint32_t ABytes) const {
    const Entry* entries = Entries.data() + std::size_t(AField) * PerField;
    const std::uint64_t tail = Tail(AData, ABytes);
    for (int i = 0; i < PerField; ++i) {
        const Entry& entry = entries[i];
        if (entry.Stored && entry.Bytes == ABytes && entry.Tail == tail && entry.Kind == AKind &&
            std::memcmp(entry.Data, AData, ABytes) == 0) {
            return entry.Stored;
        }
    }
    return nullptr;
}

void RecentTexts::Remember(int AField, std::uint8_t AKind, const char* AStored, const char* AData,
                           std::uint32_t ABytes) {
    std::uint8_t& oldest = Oldest[std::size_t(AField)];
    Entries[std::size_t(AField) * PerField + oldest] = {AStored, AData, Tail(AData, ABytes), ABytes, AKind};
    oldest = std::uint8_t((oldest + 1) % PerField);
}
