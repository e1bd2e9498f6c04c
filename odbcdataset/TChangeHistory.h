#pragma once

#include "TODBCRecord.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

/// The changes a data set saved since it opened, the last one first, each with what it takes to
/// take it back: the row's values before and after, and the columns written. A change that
/// cannot be taken back keeps why. The long values of deleted rows, and the old long value of a
/// row whose long value was written, are held, within a bound.
class TChangeHistory {
public:
    /// Long values of one deleted row held for taking the delete back; a row with more is
    /// deleted all the same, and its delete cannot be taken back.
    static constexpr qsizetype RowLongValuesLimit = 16 * 1024 * 1024;
    /// Long values held in all: beyond it, the oldest changes are forgotten.
    static constexpr qsizetype HeldLimit = 256 * 1024 * 1024;

    enum class TKind { ckUpdate, ckInsert, ckDelete };

    struct TChange {
        TKind Kind = TKind::ckUpdate;
        /// The row before: as read (an update), or as it was, long values whole (a delete).
        TODBCRecord Before;
        /// The row as posted (an update, an insert).
        TODBCRecord After;
        /// The columns the change wrote.
        std::vector<bool> Sent;
        /// The row by its key, as the grid shows it ("id = 7"); empty where it has none known.
        QString Row;
        /// The names of the columns written (an update).
        QStringList Columns;
        /// Why the change cannot be taken back; empty where it can.
        QString Refusal;
        /// The cursor deleted the row itself, and holds it no longer (a delete).
        bool LeftCursor = false;
    };

    bool Empty() const { return FChanges.empty(); }
    const TChange& Last() const { return FChanges.back(); }
    /// Keeps `change` as the last one; the oldest go while more than HeldLimit is held.
    void Add(TChange change);
    void DropLast();
    void Clear() noexcept;

    /// What taking `change` back does, as the user reads it ("Undo the change of name in row
    /// id = 7"), or, for one that cannot be taken back, why.
    static QString Text(const TChange& change);

private:
    static qsizetype HeldBytes(const TChange& change);

    std::deque<TChange> FChanges;
    qsizetype FHeld = 0;
};
