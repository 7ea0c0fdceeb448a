#pragma once

#include <cstdint>
#include <vector>

/// The texts that each field of a row store stored last, a few per field, so that a field whose values repeat (a
/// status, its message) stores each text once and refers to it after. A field of values that never repeat costs a few
/// comparisons of eight bytes per value.
class RecentTexts {
public:
    explicit RecentTexts(int AFieldCount) : Entries(std::size_t(AFieldCount) * PerField), Oldest(AFieldCount) {}

    /// The stored form (see RowRecord) of a text of AField with AKind and the same ABytes bytes (MinBytes or
    /// more) at AData; null when the field stored none such lately.
    const char* Find(int AField, std::uint8_t AKind, const char* AData, std::uint32_t ABytes) const;
    /// Remembers a text of AField stored at AStored, its ABytes bytes (MinBytes or more) at AData, in place of the
    /// field's oldest.
    void Remember(int AField, std::uint8_t AKind, const char* AStored, const char* AData, std::uint32_t ABytes);

    static constexpr int PerField = 4;
    /// The shortest text remembered: a shorter one costs less stored again than a reference to it.
    static constexpr std::uint32_t MinBytes = sizeof(const char*);

private:
    struct Entry {
        const char* Stored = nullptr;
        const char* Data = nullptr;
        std::uint64_t Tail = 0; ///< compared first: it tells most texts apart without a call
        std::uint32_t Bytes = 0;
        std::uint8_t Kind = 0;
    };
    std::vector<Entry> Entries; ///< PerField a field
    std::vector<std::uint8_t> Oldest;
};
