#pragma once

#include "TDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace testsupport {

/// A data set over rows held in memory ("ID" integer, "NAME" text), through a cursor that behaves
/// like a scrollable ODBC cursor: it stands before the first row, on a row or after the last,
/// fetches one row at a time, passes over rows deleted since the query ran, and finds a row again
/// by its bookmark (the row's id). Every cursor call and change is recorded ("first", "next",
/// "prior", "last", "goto 17", "update 3 NAME", "insert 42 ID,NAME", "delete 3"), so tests can
/// tell exactly which fetches a move made.
class MemoryCursorDataSet : public TDataSet {
public:
    /// Rows with ids 1..rowCount, named "row <id>".
    explicit MemoryCursorDataSet(int rowCount) {
        for (int id = 1; id <= rowCount; ++id)
            FRows.push_back({id, QStringLiteral("row %1").arg(id), false});
    }

    struct Row {
        int Id = 0;
        QString Name;
        /// Deleted by this data set or by another user: the cursor passes over it.
        bool Deleted = false;
        /// Added after the query ran, to a static cursor: in the table, not in the cursor.
        bool OutsideCursor = false;
    };

    /// A forward-only cursor refuses to fetch backward, to fetch the last row, to go to a
    /// bookmark, and to fetch the first row again once it has fetched.
    void setForwardOnly(bool forwardOnly) { FForwardOnly = forwardOnly; }
    void setModifiable(bool modifiable) { FModifiable = modifiable; }
    /// A static cursor holds the rows the query found, not rows added later: a posted new row
    /// gets no bookmark.
    void setStatic(bool isStatic) { FStatic = isStatic; }
    /// Another user deletes the row: the cursor passes over it from now on.
    void deleteByOthers(int id) { rowById(id).Deleted = true; }
    /// The `nth` fetch from now fails with `message`; a failed fetch leaves the cursor before the
    /// first row, as an undefined position would be after a driver's error.
    void failFetch(int nth, const QString& message = QStringLiteral("Communication link failure")) {
        FFetchesToFailure = nth;
        FFetchFailure = message;
    }
    /// Every post fails with `message` until it is empty again.
    void failPost(const QString& message) { FPostFailure = message; }
    /// The NAME of the row with `id` holds only a cut part of its value.
    void setUnwritableName(int id) { FUnwritableName = id; }
    /// Closes as when the connection is lost.
    void loseConnection() { CloseQuietly(); }

    bool CanModify() const override { return Active() && FModifiable; }

    const QStringList& calls() const { return FCalls; }
    QStringList takeCalls() { return std::exchange(FCalls, {}); }
    /// The ids of the rows in the window, top to bottom; 0 for a row without one.
    QList<int> windowIds() const {
        QList<int> ids;
        for (int record = 0; record < RecordCount(); ++record)
            ids << FieldValue(record, 0).toInt();
        return ids;
    }
    int activeId() const { return ActiveFieldValue(0).toInt(); }
    /// Row buffers made since the data set was created.
    int recordsMade() const { return FRecordsMade; }
    /// The stored row, as another reader of the table would see it.
    const Row* storedRow(int id) const {
        const auto row = std::find_if(FRows.begin(), FRows.end(),
                                      [id](const Row& candidate) { return candidate.Id == id; });
        return row == FRows.end() || row->Deleted ? nullptr : &*row;
    }

protected:
    void InternalOpen() override {
        FPosition = -1;
        FFetched = false;
        AddField(QStringLiteral("ID"), TFieldType::ftInteger, 0);
        AddField(QStringLiteral("NAME"), TFieldType::ftString, 20);
    }
    void InternalClose() noexcept override { FPosition = -1; }

    std::unique_ptr<TRecordBuffer> AllocRecordBuffer() override {
        ++FRecordsMade;
        return std::make_unique<Record>();
    }

    bool GetRecord(TRecordBuffer& buffer, TGetMode mode) override {
        FCalls << modeName(mode);
        if (FFetchesToFailure > 0 && --FFetchesToFailure == 0) {
            FPosition = -1;
            throw std::runtime_error(FFetchFailure.toStdString());
        }
        if (FForwardOnly && (mode == TGetMode::gmPrior || mode == TGetMode::gmLast ||
                             (mode == TGetMode::gmFirst && FFetched)))
            throw std::runtime_error(ForwardOnlyRefusal);
        FFetched = true;
        const int count = static_cast<int>(FRows.size());
        int at = 0;
        int step = 1;
        switch (mode) {
        case TGetMode::gmFirst:
            break;
        case TGetMode::gmLast:
            at = count - 1;
            step = -1;
            break;
        case TGetMode::gmNext:
            at = std::min(FPosition + 1, count);
            break;
        case TGetMode::gmPrior:
            at = std::max(FPosition - 1, -1);
            step = -1;
            break;
        }
        while (at >= 0 && at < count &&
               (FRows[static_cast<size_t>(at)].Deleted ||
                FRows[static_cast<size_t>(at)].OutsideCursor))
            at += step;
        FPosition = at;
        if (at < 0 || at >= count)
            return false;
        const Row& row = FRows[static_cast<size_t>(at)];
        auto& record = static_cast<Record&>(buffer);
        record.Added = false;
        record.Bookmark = row.Id;
        record.Id = row.Id;
        record.Name = row.Name;
        return true;
    }

    bool RefusesPositioning() const override { return FForwardOnly; }

    void InternalSetToRecord(const TRecordBuffer& buffer) override {
        const int bookmark = static_cast<const Record&>(buffer).Bookmark;
        FCalls << QStringLiteral("goto %1").arg(bookmark);
        if (FForwardOnly)
            throw std::runtime_error(ForwardOnlyRefusal);
        // A deleted row keeps its place in the cursor: the next fetch passes on from it.
        FPosition = indexOf(bookmark);
        if (FPosition < 0)
            throw std::runtime_error("Row not found by bookmark");
    }

    bool HeldByCursor(const TRecordBuffer& buffer) const override {
        return !static_cast<const Record&>(buffer).Added;
    }

    QVariant GetFieldValue(const TRecordBuffer& buffer, int field) const override {
        const auto& record = static_cast<const Record&>(buffer);
        return field == 0 ? record.Id : record.Name;
    }

    bool RecordFieldCut(const TRecordBuffer& buffer, int field) const override {
        return field == 1 && static_cast<const Record&>(buffer).Bookmark == FUnwritableName;
    }

    void SetFieldData(TRecordBuffer& buffer, int field, const QVariant& value) override {
        auto& record = static_cast<Record&>(buffer);
        (field == 0 ? record.Id : record.Name) = value;
    }
    void CopyRecordBuffer(const TRecordBuffer& from, TRecordBuffer& to) const override {
        static_cast<Record&>(to) = static_cast<const Record&>(from);
    }
    void InitRecordBuffer(TRecordBuffer& buffer) override {
        static_cast<Record&>(buffer) = Record();
    }

    void InternalPost(TRecordBuffer& buffer, const TRecordBuffer* original,
                      const std::vector<bool>& modified) override {
        const bool inserting = original == nullptr;
        auto& record = static_cast<Record&>(buffer);
        if (!FPostFailure.isEmpty()) {
            // As an ODBC cursor put back on the row to send it, and left there by the failure.
            if (!inserting && !FForwardOnly)
                FPosition = indexOf(record.Bookmark);
            throw std::runtime_error(FPostFailure.toStdString());
        }
        QStringList names;
        for (size_t field = 0; field < modified.size(); ++field)
            if (modified[field])
                names << Fields(static_cast<int>(field))->FieldName();
        if (inserting) {
            // The new row goes to the end of the table, where a keyset cursor shows added rows.
            int id = record.Id.toInt();
            if (record.Id.isNull())
                for (const Row& row : FRows)
                    id = std::max(id, row.Id + 1);
            FRows.push_back({id, record.Name.toString(), false, FStatic});
            record.Bookmark = FStatic ? 0 : id;
            record.Added = FStatic;
            record.Id = id;
            FCalls << QStringLiteral("insert %1 %2").arg(id).arg(names.join(QLatin1Char(',')));
            return;
        }
        Row& row = rowById(record.Bookmark);
        if (modified[0])
            row.Id = record.Id.toInt();
        if (modified[1])
            row.Name = record.Name.toString();
        FCalls << QStringLiteral("update %1 %2")
                      .arg(record.Bookmark)
                      .arg(names.join(QLatin1Char(',')));
    }

    void InternalDelete(TRecordBuffer& buffer) override {
        const int bookmark = static_cast<Record&>(buffer).Bookmark;
        FCalls << QStringLiteral("delete %1").arg(bookmark);
        rowById(bookmark).Deleted = true;
    }

private:
    static constexpr const char* ForwardOnlyRefusal = "Fetch type out of range";

    struct Record : TRecordBuffer {
        /// Added to a static cursor: not in it, without a bookmark.
        bool Added = false;
        int Bookmark = 0;
        QVariant Id;
        QVariant Name;
    };

    static QString modeName(TGetMode mode) {
        switch (mode) {
        case TGetMode::gmFirst:
            return QStringLiteral("first");
        case TGetMode::gmLast:
            return QStringLiteral("last");
        case TGetMode::gmNext:
            return QStringLiteral("next");
        case TGetMode::gmPrior:
            return QStringLiteral("prior");
        }
        return {};
    }

    int indexOf(int id) const {
        for (size_t at = 0; at < FRows.size(); ++at)
            if (FRows[at].Id == id)
                return static_cast<int>(at);
        return -1;
    }
    Row& rowById(int id) {
        const int at = indexOf(id);
        if (at < 0)
            throw std::runtime_error("No such row");
        return FRows[static_cast<size_t>(at)];
    }

    std::vector<Row> FRows;
    int FRecordsMade = 0;
    /// -1 before the first row, rows_.size() after the last.
    int FPosition = -1;
    bool FFetched = false;
    bool FForwardOnly = false;
    bool FModifiable = false;
    bool FStatic = false;
    int FFetchesToFailure = 0;
    QString FFetchFailure;
    QString FPostFailure;
    int FUnwritableName = -1;
    QStringList FCalls;
};

} // namespace testsupport
