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
            rows_.push_back({id, QStringLiteral("row %1").arg(id), false});
    }

    struct Row {
        int id = 0;
        QString name;
        /// Deleted by this data set or by another user: the cursor passes over it.
        bool deleted = false;
        /// Added after the query ran, to a static cursor: in the table, not in the cursor.
        bool outsideCursor = false;
    };

    /// A forward-only cursor refuses to fetch backward, to fetch the last row, to go to a
    /// bookmark, and to fetch the first row again once it has fetched.
    void setForwardOnly(bool forwardOnly) { forwardOnly_ = forwardOnly; }
    void setModifiable(bool modifiable) { modifiable_ = modifiable; }
    /// A static cursor holds the rows the query found, not rows added later: a posted new row
    /// gets no bookmark.
    void setStatic(bool isStatic) { static_ = isStatic; }
    /// Another user deletes the row: the cursor passes over it from now on.
    void deleteByOthers(int id) { rowById(id).deleted = true; }
    /// The `nth` fetch from now fails with `message`; a failed fetch leaves the cursor before the
    /// first row, as an undefined position would be after a driver's error.
    void failFetch(int nth, const QString& message = QStringLiteral("Communication link failure")) {
        fetchesToFailure_ = nth;
        fetchFailure_ = message;
    }
    /// Every post fails with `message` until it is empty again.
    void failPost(const QString& message) { postFailure_ = message; }
    /// The NAME of the row with `id` holds only a cut part of its value.
    void setUnwritableName(int id) { unwritableName_ = id; }
    /// Closes as when the connection is lost.
    void loseConnection() { CloseQuietly(); }

    bool CanModify() const override { return Active() && modifiable_; }

    const QStringList& calls() const { return calls_; }
    QStringList takeCalls() { return std::exchange(calls_, {}); }
    /// The ids of the rows in the window, top to bottom; 0 for a row without one.
    QList<int> windowIds() const {
        QList<int> ids;
        for (int record = 0; record < RecordCount(); ++record)
            ids << FieldValue(record, 0).toInt();
        return ids;
    }
    int activeId() const { return ActiveFieldValue(0).toInt(); }
    /// Row buffers made since the data set was created.
    int recordsMade() const { return recordsMade_; }
    /// The stored row, as another reader of the table would see it.
    const Row* storedRow(int id) const {
        const auto row = std::find_if(rows_.begin(), rows_.end(),
                                      [id](const Row& candidate) { return candidate.id == id; });
        return row == rows_.end() || row->deleted ? nullptr : &*row;
    }

protected:
    void InternalOpen() override {
        position_ = -1;
        fetched_ = false;
        AddField(QStringLiteral("ID"), TFieldType::ftInteger, 0);
        AddField(QStringLiteral("NAME"), TFieldType::ftString, 20);
    }
    void InternalClose() noexcept override { position_ = -1; }

    std::unique_ptr<TRecordBuffer> AllocRecordBuffer() override {
        ++recordsMade_;
        return std::make_unique<Record>();
    }

    bool GetRecord(TRecordBuffer& buffer, TGetMode mode) override {
        calls_ << modeName(mode);
        if (fetchesToFailure_ > 0 && --fetchesToFailure_ == 0) {
            position_ = -1;
            throw std::runtime_error(fetchFailure_.toStdString());
        }
        if (forwardOnly_ && (mode == TGetMode::gmPrior || mode == TGetMode::gmLast ||
                             (mode == TGetMode::gmFirst && fetched_)))
            throw std::runtime_error(ForwardOnlyRefusal);
        fetched_ = true;
        const int count = static_cast<int>(rows_.size());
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
            at = std::min(position_ + 1, count);
            break;
        case TGetMode::gmPrior:
            at = std::max(position_ - 1, -1);
            step = -1;
            break;
        }
        while (at >= 0 && at < count &&
               (rows_[static_cast<size_t>(at)].deleted ||
                rows_[static_cast<size_t>(at)].outsideCursor))
            at += step;
        position_ = at;
        if (at < 0 || at >= count)
            return false;
        const Row& row = rows_[static_cast<size_t>(at)];
        auto& record = static_cast<Record&>(buffer);
        record.added = false;
        record.bookmark = row.id;
        record.id = row.id;
        record.name = row.name;
        return true;
    }

    bool RefusesPositioning() const override { return forwardOnly_; }

    void InternalSetToRecord(const TRecordBuffer& buffer) override {
        const int bookmark = static_cast<const Record&>(buffer).bookmark;
        calls_ << QStringLiteral("goto %1").arg(bookmark);
        if (forwardOnly_)
            throw std::runtime_error(ForwardOnlyRefusal);
        // A deleted row keeps its place in the cursor: the next fetch passes on from it.
        position_ = indexOf(bookmark);
        if (position_ < 0)
            throw std::runtime_error("Row not found by bookmark");
    }

    bool HeldByCursor(const TRecordBuffer& buffer) const override {
        return !static_cast<const Record&>(buffer).added;
    }

    QVariant GetFieldValue(const TRecordBuffer& buffer, int field) const override {
        const auto& record = static_cast<const Record&>(buffer);
        return field == 0 ? record.id : record.name;
    }

    bool RecordFieldCut(const TRecordBuffer& buffer, int field) const override {
        return field == 1 && static_cast<const Record&>(buffer).bookmark == unwritableName_;
    }

    void SetFieldData(TRecordBuffer& buffer, int field, const QVariant& value) override {
        auto& record = static_cast<Record&>(buffer);
        (field == 0 ? record.id : record.name) = value;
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
        if (!postFailure_.isEmpty()) {
            // As an ODBC cursor put back on the row to send it, and left there by the failure.
            if (!inserting && !forwardOnly_)
                position_ = indexOf(record.bookmark);
            throw std::runtime_error(postFailure_.toStdString());
        }
        QStringList names;
        for (size_t field = 0; field < modified.size(); ++field)
            if (modified[field])
                names << Fields(static_cast<int>(field))->FieldName();
        if (inserting) {
            // The new row goes to the end of the table, where a keyset cursor shows added rows.
            int id = record.id.toInt();
            if (record.id.isNull())
                for (const Row& row : rows_)
                    id = std::max(id, row.id + 1);
            rows_.push_back({id, record.name.toString(), false, static_});
            record.bookmark = static_ ? 0 : id;
            record.added = static_;
            record.id = id;
            calls_ << QStringLiteral("insert %1 %2").arg(id).arg(names.join(QLatin1Char(',')));
            return;
        }
        Row& row = rowById(record.bookmark);
        if (modified[0])
            row.id = record.id.toInt();
        if (modified[1])
            row.name = record.name.toString();
        calls_ << QStringLiteral("update %1 %2")
                      .arg(record.bookmark)
                      .arg(names.join(QLatin1Char(',')));
    }

    void InternalDelete(TRecordBuffer& buffer) override {
        const int bookmark = static_cast<Record&>(buffer).bookmark;
        calls_ << QStringLiteral("delete %1").arg(bookmark);
        rowById(bookmark).deleted = true;
    }

private:
    static constexpr const char* ForwardOnlyRefusal = "Fetch type out of range";

    struct Record : TRecordBuffer {
        /// Added to a static cursor: not in it, without a bookmark.
        bool added = false;
        int bookmark = 0;
        QVariant id;
        QVariant name;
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
        for (size_t at = 0; at < rows_.size(); ++at)
            if (rows_[at].id == id)
                return static_cast<int>(at);
        return -1;
    }
    Row& rowById(int id) {
        const int at = indexOf(id);
        if (at < 0)
            throw std::runtime_error("No such row");
        return rows_[static_cast<size_t>(at)];
    }

    std::vector<Row> rows_;
    int recordsMade_ = 0;
    /// -1 before the first row, rows_.size() after the last.
    int position_ = -1;
    bool fetched_ = false;
    bool forwardOnly_ = false;
    bool modifiable_ = false;
    bool static_ = false;
    int fetchesToFailure_ = 0;
    QString fetchFailure_;
    QString postFailure_;
    int unwritableName_ = -1;
    QStringList calls_;
};

} // namespace testsupport
