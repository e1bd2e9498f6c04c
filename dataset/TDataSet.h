#pragma once

#include "DataEvents.h"
#include "EDatabaseError.h"
#include "TField.h"
#include "TRecordWindow.h"
#include "TRowCriteria.h"
#include "TRowSearch.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TDataSource;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

/// Which row a cursor is asked for.
enum class TGetMode { gmFirst, gmLast, gmNext, gmPrior };

/// A set of rows over a cursor that can be neither counted nor read ahead. It keeps a window of
/// as many rows as its controls show (the record window), with the active row inside it, and
/// moves that window by fetching one row at a time as the controls ask. Before fetching onwards
/// from either end of the window it puts the cursor back on that end's row when the cursor stands
/// elsewhere. Bof and Eof are set when a move hits an end; whether there are rows at all is
/// IsEmpty. Concrete data sets supply the cursor through the protected hooks.
class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    TDataSetState State() const { return FState; }
    bool Active() const { return FState != TDataSetState::dsInactive; }
    bool Editing() const {
        return FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert;
    }

    void Open();
    /// Drops a pending change without posting it, closes the cursor and removes the fields.
    void Close();

    /// Whether the data set accepts changes at all (open and editable).
    virtual bool CanModify() const { return Active(); }

    // The record window.
    /// The number of rows the controls want to show; at least 1.
    int BufferCount() const { return FBufferCount; }
    /// Rows held in the window now.
    int RecordCount() const { return FRecords.Count(); }
    /// The active row's place in the window; -1 without rows.
    int ActiveRecord() const { return FActiveRecord; }
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    /// No rows at all (or closed).
    bool IsEmpty() const { return FRecords.Empty(); }

    // Moving. Each posts a pending change first.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    /// Moves the active row by `distance` rows; returns how far it moved.
    int MoveBy(int distance);

    // Fields.
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField* Fields(int index) const { return FFields.at(static_cast<size_t>(index)).get(); }
    TField* FindField(const QString& name) const;
    QStringList FieldNames() const;
    /// The value of a field in a row of the window.
    QVariant FieldValue(int record, int field) const;
    QVariant ActiveFieldValue(int field) const;
    /// Whether a field of the row being edited was changed since editing began.
    bool FieldModified(int field) const;
    /// Whether a cell of a row in the window refuses changes: its field is read-only, or the
    /// row holds only a cut part of the value there.
    bool FieldReadOnly(int record, int field) const;
    /// A cell of a row in the window as the grid shows it: the field's text of the value, and
    /// a mark after a value shown cut, which is never shown as if it were whole.
    QString FieldText(int record, int field) const;

    // Changing. Each refuses with "Cannot modify a read-only dataset" when CanModify is false.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    /// Posts a pending change, then reads the active row again and shows the window anew.
    void Refresh();
    /// Changes a field's value in the active row, in the form the field's kind keeps
    /// (TField::Normalize); starts editing where the data set browses.
    void SetFieldValue(int field, const QVariant& value);
    /// The same with the value that typed text stands for (TField::ValueFromText), read once.
    void SetFieldText(int field, const QString& text);
    /// Posts a pending change (or drops an untouched one), so that the data set browses.
    void CheckBrowseMode();

    // Taking changes back, last first.
    /// Whether Undo has anything to take back: the row being edited, or a change saved since
    /// the data set opened.
    bool CanUndo() const;
    /// What Undo takes back, as the user reads it ("Undo the change of name in row id = 7"), or
    /// why there is nothing to take back.
    QString UndoText() const;
    /// Drops what was typed into the row being edited; otherwise takes the last change saved
    /// back, in the database, and shows its row as the database now holds it. Nothing happens
    /// when there is nothing to take back.
    void Undo();

    /// Takes one piece of a value being read and what is left of the value with this piece
    /// (-1 where not known); false stops the reading.
    using TPieceTaker = std::function<bool(QByteArrayView piece, qint64 remaining)>;
    /// How a value was read.
    struct TValueRead {
        bool IsNull = true;
        /// Read from the database just now; otherwise handed over as the row was fetched (a
        /// cursor that moves forward only cannot give a value again).
        bool Afresh = false;
    };
    /// Reads the active row's value of a text or binary field, piece by piece, for a viewer:
    /// from the database, the cursor put back on the row first, where the cursor can do that.
    TValueRead ReadValue(int field, const TPieceTaker& take) {
        return ReadValue(FActiveRecord, field, take);
    }
    /// The same of a row of the window (`record`, as FieldValue counts them), which stays
    /// where it is: the rows picked in a grid.
    TValueRead ReadValue(int record, int field, const TPieceTaker& take);

    /// A long value written from its source in pieces, never held whole: its size, and a
    /// reader of its next bytes (at most `room` into `into`; the bytes read, 0 at the end),
    /// which raises where the source fails.
    struct TValueSource {
        qint64 Size = 0;
        std::function<qint64(char* into, qint64 room)> Read;
    };
    /// Why a value cannot be written (WriteValue) here although the rows take changes; empty
    /// where it can.
    virtual QString WhyValuesNotWritten() const { return {}; }
    /// Writes the active row's value of a text or binary field alone to the database, from
    /// `source` (null: NULL), and reads the row again. The row must not be being edited.
    void WriteValue(int field, const std::shared_ptr<TValueSource>& source);

    /// The fields whose values tell a row from every other (the table's key), where the data
    /// set finds them; none otherwise. Found once an opening, and never raises but for a lost
    /// connection.
    virtual QList<int> KeyFields() { return {}; }

    // Sorting and filtering, where the data set can reopen its rows so.
    /// Whether the rows can be sorted and filtered by their fields (a table, not typed SQL).
    virtual bool CanOrderRows() const { return false; }
    /// The order and filter in effect.
    virtual TRowCriteria RowCriteria() const { return {}; }
    /// Whether the rows can be sorted by `field`.
    virtual bool CanSortBy(int field) const;
    /// Opens the rows anew in this order and filtered so. Where that fails, the rows are opened
    /// again as they were and the failure goes on to the caller.
    virtual void SetRowCriteria(const TRowCriteria& criteria);

    /// Moves the active row to the nearest row after it (before it, not `forward`) that the
    /// search matches, a pending change posted first. Rows beyond the window are fetched one at
    /// a time into one record, and the window then starts at the row found; where none is found
    /// the active row stays.
    TSearchResult Find(const TRowSearch& search, bool forward);

    /// The rows each linked control shows; the data set keeps the largest.
    void RegisterDataSource(TDataSource* source);
    void UnregisterDataSource(TDataSource* source);
    /// Resizes the window to what the controls want now, fetching or dropping rows.
    void UpdateBufferCount();
    /// A row is being fetched: a control that lays itself out meanwhile (while a statement
    /// waits for the database) must not move or resize the window now.
    bool Fetching() const { return FFetching; }

Q_SIGNALS:
    // Sent with every DataEvent, for whoever follows the data set itself.
    /// Opened, closed, started or ended editing.
    void StateChanged();
    /// The fields came or went (open and close).
    void LayoutChanged();
    /// The rows in the window are other rows, or were read again.
    void DataChanged();
    /// The window moved by `distance` rows (toward the end when positive), so it holds other rows
    /// (DataChanged is not sent besides), and the active row may have moved inside it.
    void Scrolled(int distance);
    /// The active row moved inside the window, or its values changed.
    void RecordChanged();

protected:
    // The cursor beneath, for concrete data sets.
    /// Opens the cursor and creates the fields with AddField.
    virtual void InternalOpen() = 0;
    /// Closes the cursor; never fails.
    virtual void InternalClose() noexcept = 0;
    virtual std::unique_ptr<TRecordBuffer> AllocRecordBuffer() = 0;
    /// Fetches the row that `mode` names into `buffer`; false when there is none.
    virtual bool GetRecord(TRecordBuffer& buffer, TGetMode mode) = 0;
    /// Puts the cursor back on the row of `buffer`, which may just have been deleted (its
    /// neighbour is fetched from its place).
    virtual void InternalSetToRecord(const TRecordBuffer& buffer) = 0;
    /// Whether the cursor refuses to be put back on a row at all, before it moves (a cursor
    /// without bookmarks): a failed InternalSetToRecord then left it where it stood. Otherwise
    /// where a failed call left the cursor is not known.
    virtual bool RefusesPositioning() const { return false; }
    /// Whether the cursor holds the row of `buffer`; a row added since opening may not be in it,
    /// and its neighbour in the window then stands in for it when the cursor is put back.
    virtual bool HeldByCursor(const TRecordBuffer& buffer) const;
    virtual QVariant GetFieldValue(const TRecordBuffer& buffer, int field) const = 0;
    /// Whether a row holds only a cut part of a field's value (one that could not be read
    /// whole): shown with a mark, and the cell refuses changes.
    virtual bool RecordFieldCut(const TRecordBuffer& buffer, int field) const;

    // Changes, for data sets that accept them.
    /// Before the active row is edited: refuses a row that cannot be changed.
    virtual void InternalEdit(const TRecordBuffer& buffer);
    virtual void SetFieldData(TRecordBuffer& buffer, int field, const QVariant& value);
    virtual void CopyRecordBuffer(const TRecordBuffer& from, TRecordBuffer& to) const;
    /// An empty row for inserting: every field without a value.
    virtual void InitRecordBuffer(TRecordBuffer& buffer);
    /// Sends a changed row, or a new one when `original` is null; `original` is the row as it
    /// was shown before editing began, `modified` flags the fields the user changed.
    virtual void InternalPost(TRecordBuffer& buffer, const TRecordBuffer* original,
                              const std::vector<bool>& modified);
    virtual void InternalDelete(TRecordBuffer& buffer);
    /// Reads a row again from the database.
    virtual void InternalRefreshRecord(TRecordBuffer& buffer);
    /// Writes `buffer`'s row's value of `field` alone from `source` (null: NULL).
    virtual void InternalWriteValue(TRecordBuffer& buffer, int field,
                                    const std::shared_ptr<TValueSource>& source);

    /// How a saved change that was taken back shows in the window.
    struct TUndone {
        enum class TEffect {
            /// The row shows other values.
            ueChanged,
            /// The row is gone.
            ueRemoved,
            /// The row, gone before, is there again in its place among the cursor's rows.
            ueRestored,
            /// The row, gone before, is there again as a row the cursor does not hold: where
            /// the active row is.
            ueAdded
        };
        TEffect Effect = TEffect::ueChanged;
        /// The row as it shows now (changed, restored or added); kept by the data set.
        const TRecordBuffer* Row = nullptr;
        /// Whether a row of the window is the one the change was made to.
        std::function<bool(const TRecordBuffer&)> IsRow;
    };
    /// Whether a change saved since the data set opened can be asked to be taken back.
    virtual bool HasSavedChange() const { return false; }
    /// What taking the last saved change back would do, for UndoText.
    virtual QString SavedChangeText() const { return {}; }
    /// Takes the last saved change back in the database.
    virtual TUndone InternalUndo();
    /// Reads a value of `buffer`'s row for ReadValue: `afresh`, the cursor stands on that row
    /// fetched anew; otherwise (or where the driver cannot give that column again) from the
    /// row as held. The data set's own rows cannot be read this way.
    virtual TValueRead InternalReadValue(const TRecordBuffer& buffer, int field, bool afresh,
                                         const TPieceTaker& take);

    /// For Find: fetches on from the row the cursor stands on (`from`, a row of the window) into
    /// `found` until a row matches, which the cursor then stands on; where none does, it stands
    /// anywhere (past the end where it moves only forward). By GetRecord, one row a call.
    virtual TSearchResult FindBeyond(const TRowSearch& search, bool forward,
                                     const TRecordBuffer& from, TRecordBuffer& found);
    /// The first of the search's fields whose value in `buffer`, as shown, it matches; -1 for
    /// none.
    int MatchingField(const TRowSearch& search, const TRecordBuffer& buffer) const;

    void AddField(const QString& name, TFieldType type, int size, bool readOnly = false);
    /// Notes that something follows the data set's own signals.
    void connectNotify(const QMetaMethod& signal) override;
    /// Closes from a path that must not fail (the connection is going): the controls hear of it
    /// from the event loop.
    void CloseQuietly() noexcept;

private:
    using RecordPtr = TRecordWindow::RecordPtr;

    /// Tells the data set's followers and linked controls, unless its signals are blocked.
    void DataEvent(TDataEvent event, int distance = 0);
    void SetState(TDataSetState state);
    void CheckCanModify() const;
    void CheckActive() const;
    /// Open, and a field of it.
    void CheckField(int field) const;
    /// A change the database would not take is refused here, not lost silently at the post.
    void CheckFieldWritable(int field) const;
    /// Changes a field's value, already in the form its kind keeps, starting to edit first.
    void StoreFieldValue(int field, const QVariant& value);
    void ClearRecords() noexcept;
    RecordPtr TakeSpare();
    void Recycle(RecordPtr record) noexcept;
    /// A row fetched into a spare buffer; null when the cursor has none there.
    RecordPtr FetchRecord(TGetMode mode);
    /// Puts the cursor on the row `record` of the window unless it stands there already, or on
    /// the nearest row toward `inward` that the cursor holds; false when it holds none of them.
    bool PutCursorNear(int record, int inward);
    /// Fetches the row after the window's last; drops the first when the window is full.
    bool GetNextRecord();
    /// Fetches the row before the window's first; drops the last when the window is full.
    bool GetPriorRecord();
    /// Fills the window from the row that `mode` gets: backward from the last row, forward
    /// otherwise (gmNext on a cursor that stands before its first row).
    void FillFrom(TGetMode mode);
    void FitToBufferCount();
    /// The window anew from a row found beyond it, which the cursor stands on: that row first,
    /// then the rows after it, and the rows before it where those do not fill the window.
    void ShowFound(RecordPtr record);
    /// Makes sure a record beyond the window's is ready for the next move to fetch into.
    void KeepSpare();
    /// First or Last: the window filled from that end of the rows.
    void GoToEnd(TGetMode mode);
    void DropLast();
    void DropFirst();
    TRecordBuffer& ActiveBuffer() const;
    void EndChange() noexcept;
    /// Every field of the row is NULL.
    bool HoldsNoValue(const TRecordBuffer& buffer) const;
    /// Fits the window after a new row was posted or dropped, and tells the controls.
    void FitAfterInsert(bool inserted);
    /// Takes `deleted` (a row of the window) out of the window and fills the window again from the
    /// cursor, then tells the controls.
    void TakeOutOfWindow(const TRecordBuffer* deleted);
    /// Shows a change taken back in the window, and tells the controls.
    void ShowUndone(const TUndone& undone);
    /// Puts a copy of `row`, which the cursor does not hold, into the window as the active row,
    /// and tells the controls.
    void PutInWindow(const TRecordBuffer& row);
    /// Fills the window around a copy of `row`, which the cursor holds, and makes it the active
    /// row, at the place on screen the active row had where the rows before it allow.
    void FillAround(const TRecordBuffer& row);
    int WantedBufferCount() const;

    TDataSetState FState = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> FFields;
    TRecordWindow FRecords;
    std::vector<RecordPtr> FSpare;
    int FBufferCount = 1;
    int FActiveRecord = -1;
    /// The window's row the cursor stands on; -1 when past an end or not known.
    int FCurrentRecord = -1;
    bool FFetching = false;
    bool FBof = false;
    bool FEof = false;
    /// The cursor had no row beyond the window's first / last one, and that end is unchanged.
    bool FAtStart = false;
    bool FAtEnd = false;

    // The row being edited: its values before the change and which fields changed.
    RecordPtr FSavedRecord;
    std::vector<bool> FModified;

    QList<TDataSource*> FDataSources;
    /// Set for good once anything connects to the data set's own signals: until then a move
    /// spends nothing on sending them.
    bool FFollowed = false;
};
