#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace bench {

/// What a contender read: the number of rows, a hash over every value of every row, and the
/// hash of the last row alone. Each value read goes in, so no contender can skip the work of
/// reading it, and the last row reached by jumping can be compared with the one reached by
/// walking. The hash takes eight bytes at a step: hashing must cost little next to reading.
class Checksum {
public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::uint64_t word = 0;
        for (; size >= sizeof word; bytes += sizeof word, size -= sizeof word) {
            std::memcpy(&word, bytes, sizeof word);
            Mix(FRow, word);
        }
        word = 0;
        std::memcpy(&word, bytes, size);
        // The length in the top byte keeps ("ab", "c") apart from ("a", "bc").
        Mix(FRow, word ^ (std::uint64_t(size) << 56));
    }

    void Add(const QString& text) {
        Add(text.constData(), std::size_t(text.size()) * sizeof(QChar));
    }

    template <typename T>
    requires std::is_arithmetic_v<T>
    void AddValue(T value) { Add(&value, sizeof value); }

    /// Ends a row: its hash goes into the total and becomes the last row's.
    void EndRow() {
        Mix(FTotal, FRow);
        if (FRows == 0)
            FFirstRow = FRow;
        FLastRow = FRow;
        FRow = Seed;
        ++FRows;
    }

    std::uint64_t Rows() const { return FRows; }
    std::uint64_t Total() const { return FTotal; }
    std::uint64_t LastRow() const { return FLastRow; }
    /// The hash of the first row read alone.
    std::uint64_t FirstRow() const { return FFirstRow; }

private:
    static constexpr std::uint64_t Seed = 0xcbf29ce484222325ULL;

    static void Mix(std::uint64_t& hash, std::uint64_t word) {
        hash = (hash ^ word) * 0x9e3779b97f4a7c15ULL;
        hash ^= hash >> 29;
    }

    std::uint64_t FRows = 0;
    std::uint64_t FRow = Seed;
    std::uint64_t FTotal = Seed;
    std::uint64_t FLastRow = 0;
    std::uint64_t FFirstRow = 0;
};

} // namespace bench
