/*
 * Keeps ordered rows in a ring whose slot count is a power of two, so Slot can wrap with a mask;
 * inserting and removing swap neighbouring pointers, not rows.
 */
#include "TRecordWindow.h"

#include <utility>

void TRecordWindow::Insert(int index, RecordPtr record) {
    PushBack(std::move(record));
    for (int i = FCount - 1; i > index; --i)
        std::swap(FSlots[Slot(i)], FSlots[Slot(i - 1)]);
}

TRecordWindow::RecordPtr TRecordWindow::Remove(int index) {
    for (int i = index; i < FCount - 1; ++i)
        std::swap(FSlots[Slot(i)], FSlots[Slot(i + 1)]);
    return PopBack();
}

int TRecordWindow::IndexOf(const TRecordBuffer* record) const {
    for (int i = 0; i < FCount; ++i)
        if (FSlots[Slot(i)].get() == record)
            return i;
    return -1;
}

void TRecordWindow::Grow() {
    std::vector<RecordPtr> slots(FSlots.empty() ? 8 : 2 * FSlots.size());
    // Unrolls the ring into logical order from slot 0, hence the head reset below; with FHead 6 of
    // 8 slots, row 3 comes from slot 1.
    for (int i = 0; i < FCount; ++i)
        slots[static_cast<std::size_t>(i)] = std::move(FSlots[Slot(i)]);
    FSlots = std::move(slots);
    FHead = 0;
}
