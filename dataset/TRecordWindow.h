#pragma once

#include <memory>
#include <utility>
#include <vector>

/// One row as a concrete data set keeps it; the data set core only holds and orders them.
class TRecordBuffer {
public:
    virtual ~TRecordBuffer() = default;
};

/// The rows of a record window in order, as a ring: a walk drops a row at one end and adds one at
/// the other with every move, and that costs neither an allocation nor more than a few
/// instructions.
class TRecordWindow {
public:
    using RecordPtr = std::unique_ptr<TRecordBuffer>;

    int Count() const { return FCount; }
    bool Empty() const { return FCount == 0; }
    TRecordBuffer& operator[](int index) const { return *FSlots[Slot(index)]; }

    void PushBack(RecordPtr record) {
        Reserve();
        FSlots[Slot(FCount)] = std::move(record);
        ++FCount;
    }
    void PushFront(RecordPtr record) {
        Reserve();
        FHead = (FHead - 1) & (FSlots.size() - 1);
        FSlots[FHead] = std::move(record);
        ++FCount;
    }
    RecordPtr PopFront() {
        RecordPtr record = std::move(FSlots[FHead]);
        FHead = (FHead + 1) & (FSlots.size() - 1);
        --FCount;
        return record;
    }
    RecordPtr PopBack() {
        --FCount;
        return std::move(FSlots[Slot(FCount)]);
    }
    /// Puts a row at `index`; the rows from there on move one place back.
    void Insert(int index, RecordPtr record);
    /// Takes the row at `index` out; the rows after it move one place forward.
    RecordPtr Remove(int index);
    /// Where a row is in the window; -1 when it is not there.
    int IndexOf(const TRecordBuffer* record) const;

private:
    std::size_t Slot(int index) const {
        return (FHead + static_cast<std::size_t>(index)) & (FSlots.size() - 1);
    }
    /// Makes room for one more row.
    void Reserve() {
        if (static_cast<std::size_t>(FCount) == FSlots.size())
            Grow();
    }
    /// Doubles the slots: their number stays a power of two.
    void Grow();

    std::vector<RecordPtr> FSlots;
    std::size_t FHead = 0;
    int FCount = 0;
};
