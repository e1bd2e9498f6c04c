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
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::uint64_t word = 0;
        for (; size >= sizeof word; bytes += sizeof word, size -= sizeof word) {
            std::memcpy(&word, bytes, sizeof word);
            mix(row_, word);
        }
        word = 0;
        std::memcpy(&word, bytes, size);
        // The length in the top byte keeps ("ab", "c") apart from ("a", "bc").
        mix(row_, word ^ (std::uint64_t(size) << 56));
    }

    void add(const QString& text) {
        add(text.constData(), std::size_t(text.size()) * sizeof(QChar));
    }

    template <typename T>
    requires std::is_arithmetic_v<T>
    void addValue(T value) { add(&value, sizeof value); }

    /// Ends a row: its hash goes into the total and becomes the last row's.
    void endRow() {
        mix(total_, row_);
        if (rows_ == 0)
            firstRow_ = row_;
        lastRow_ = row_;
        row_ = seed;
        ++rows_;
    }

    std::uint64_t rows() const { return rows_; }
    std::uint64_t total() const { return total_; }
    std::uint64_t lastRow() const { return lastRow_; }
    /// The hash of the first row read alone.
    std::uint64_t firstRow() const { return firstRow_; }

private:
    static constexpr std::uint64_t seed = 0xcbf29ce484222325ULL;

    static void mix(std::uint64_t& hash, std::uint64_t word) {
        hash = (hash ^ word) * 0x9e3779b97f4a7c15ULL;
        hash ^= hash >> 29;
    }

    std::uint64_t rows_ = 0;
    std::uint64_t row_ = seed;
    std::uint64_t total_ = seed;
    std::uint64_t lastRow_ = 0;
    std::uint64_t firstRow_ = 0;
};

} // namespace bench
