#include "TDataSet.h"

#include "TDataSource.h"

#include <QScopeGuard>

#include <algorithm>

namespace {

const char* const ReadOnlyMessage = "Cannot modify a read-only dataset";

} // namespace

TDataSet::TDataSet(QObject* owner) : QObject(owner) {}

TDataSet::~TDataSet() {
    for (TDataSource* source : std::as_const(FDataSources))
        source->DataSetGone(this);
}

void TDataSet::DataEvent(TDataEvent event, int distance) {
    // Blocked while closing quietly or going: the controls hear of it otherwise or not at all.
    if (signalsBlocked())
        return;
    if (FFollowed)
        sendDataEventSignal(*this, event, distance);
    // By index: a control may unlink itself while it handles the event.
    for (qsizetype i = 0; i < FDataSources.size(); ++i)
        FDataSources.at(i)->DataEvent(event, distance);
}

void TDataSet::connectNotify(const QMetaMethod&) {
    FFollowed = true;
}

void TDataSet::SetState(TDataSetState state) {
    if (FState == state)
        return;
    FState = state;
    DataEvent(TDataEvent::stateChanged);
}

void TDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckCanModify() const {
    if (!CanModify())
        throw EDatabaseError(ReadOnlyMessage);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::Open() {
    if (Active())
        return;
    FFields.clear();
    try {
        InternalOpen();
    } catch (...) {
        InternalClose();
        FFields.clear();
        throw;
    }
    FBof = true;
    FEof = false;
    FState = TDataSetState::dsBrowse;
    DataEvent(TDataEvent::layoutChanged);
    DataEvent(TDataEvent::stateChanged);
    // From here the data set stays open: a failed fetch keeps the rows fetched before it. A
    // fresh cursor stands before its first row, so even a forward-only one gives it as its next.
    try {
        FillFrom(TGetMode::gmNext);
    } catch (...) {
        // Without a row there is nowhere to move (a statement without columns fails here).
        FEof = IsEmpty();
        DataEvent(TDataEvent::dataChanged);
        throw;
    }
    FEof = IsEmpty();
    DataEvent(TDataEvent::dataChanged);
}

void TDataSet::Close() {
    if (!Active())
        return;
    {
        // Told right here, not once more from the event loop.
        const QSignalBlocker blocker(this);
        CloseQuietly();
    }
    DataEvent(TDataEvent::layoutChanged);
    DataEvent(TDataEvent::stateChanged);
    DataEvent(TDataEvent::dataChanged);
}

void TDataSet::CloseQuietly() noexcept {
    if (!Active())
        return;
    // A pending change is dropped, never posted.
    FSavedRecord.reset();
    FModified.clear();
    ClearRecords();
    FSpare.clear();
    InternalClose();
    FFields.clear();
    FState = TDataSetState::dsInactive;
    FBof = FEof = false;
    if (!signalsBlocked()) {
        // The controls hear of it from the event loop, where their handlers may fail safely.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (Active())
                    return;
                DataEvent(TDataEvent::layoutChanged);
                DataEvent(TDataEvent::stateChanged);
                DataEvent(TDataEvent::dataChanged);
            },
            Qt::QueuedConnection);
    }
}

void TDataSet::AddField(const QString& name, TFieldType type, int size, bool readOnly) {
    FFields.push_back(
        std::make_unique<TField>(*this, static_cast<int>(FFields.size()), name, type, size));
    FFields.back()->SetReadOnly(readOnly);
}

TField* TDataSet::FindField(const QString& name) const {
    for (const auto& field : FFields)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

QStringList TDataSet::FieldNames() const {
    QStringList names;
    for (const auto& field : FFields)
        names << field->FieldName();
    return names;
}

QVariant TDataSet::FieldValue(int record, int field) const {
    if (record < 0 || record >= RecordCount() || field < 0 || field >= FieldCount())
        return {};
    return GetFieldValue(FRecords[record], field);
}

QVariant TDataSet::ActiveFieldValue(int field) const {
    return FieldValue(FActiveRecord, field);
}

bool TDataSet::FieldReadOnly(int record, int field) const {
    if (field < 0 || field >= FieldCount())
        return true;
    if (Fields(field)->ReadOnly())
        return true;
    return record >= 0 && record < RecordCount() && RecordFieldCut(FRecords[record], field);
}

QString TDataSet::FieldText(int record, int field) const {
    if (record < 0 || record >= RecordCount() || field < 0 || field >= FieldCount())
        return {};
    QString text = Fields(field)->Text(GetFieldValue(FRecords[record], field));
    if (RecordFieldCut(FRecords[record], field))
        text += QChar(0x2026); // the rest could not be read
    return text;
}

bool TDataSet::RecordFieldCut(const TRecordBuffer&, int) const {
    return false;
}

bool TDataSet::FieldModified(int field) const {
    return field >= 0 && static_cast<size_t>(field) < FModified.size() &&
           FModified[static_cast<size_t>(field)];
}

// ---------------------------------------------------------------------------------------------
// The record window

TDataSet::RecordPtr TDataSet::TakeSpare() {
    if (FSpare.empty())
        return AllocRecordBuffer();
    RecordPtr record = std::move(FSpare.back());
    FSpare.pop_back();
    return record;
}

void TDataSet::Recycle(RecordPtr record) noexcept {
    // Row buffers keep their bound storage: reusing them keeps a walk through a table flat.
    if (record)
        FSpare.push_back(std::move(record));
}

void TDataSet::ClearRecords() noexcept {
    while (!FRecords.Empty())
        Recycle(FRecords.PopBack());
    FActiveRecord = -1;
    FCurrentRecord = -1;
    FAtStart = FAtEnd = false;
}

void TDataSet::DropFirst() {
    Recycle(FRecords.PopFront());
    --FActiveRecord;
    if (FCurrentRecord >= 0)
        --FCurrentRecord;
    FAtStart = false;
}

void TDataSet::DropLast() {
    Recycle(FRecords.PopBack());
    if (FCurrentRecord >= RecordCount())
        FCurrentRecord = -1;
    FActiveRecord = std::min(FActiveRecord, RecordCount() - 1);
    FAtEnd = false;
}

TDataSet::RecordPtr TDataSet::FetchRecord(TGetMode mode) {
    RecordPtr record = TakeSpare();
    bool got = false;
    FFetching = true;
    const auto fetched = qScopeGuard([this] { FFetching = false; });
    try {
        got = GetRecord(*record, mode);
    } catch (...) {
        Recycle(std::move(record));
        FCurrentRecord = -1;
        throw;
    }
    if (got)
        return record;
    Recycle(std::move(record));
    FCurrentRecord = -1;
    return nullptr;
}

bool TDataSet::HeldByCursor(const TRecordBuffer&) const {
    return true;
}

bool TDataSet::PutCursorNear(int record, int inward) {
    // The cursor stands only on rows it holds: standing on this one already needs no search.
    if (FCurrentRecord == record)
        return true;
    while (record >= 0 && record < RecordCount() && !HeldByCursor(FRecords[record]))
        record += inward;
    if (record < 0 || record >= RecordCount())
        return false;
    if (FCurrentRecord == record)
        return true;
    try {
        InternalSetToRecord(FRecords[record]);
    } catch (...) {
        // A cursor that refuses every positioning (forward-only) stayed where it stood, and
        // FCurrentRecord still tells where that is; after any other failure nobody knows.
        if (!RefusesPositioning())
            FCurrentRecord = -1;
        throw;
    }
    FCurrentRecord = record;
    return true;
}

bool TDataSet::GetNextRecord() {
    if (FAtEnd || FRecords.Empty() || !PutCursorNear(RecordCount() - 1, -1))
        return false;
    RecordPtr record = FetchRecord(TGetMode::gmNext);
    if (!record) {
        FAtEnd = true;
        return false;
    }
    if (RecordCount() >= FBufferCount)
        DropFirst();
    FRecords.PushBack(std::move(record));
    FCurrentRecord = RecordCount() - 1;
    return true;
}

bool TDataSet::GetPriorRecord() {
    if (FAtStart || FRecords.Empty() || !PutCursorNear(0, 1))
        return false;
    RecordPtr record = FetchRecord(TGetMode::gmPrior);
    if (!record) {
        FAtStart = true;
        return false;
    }
    if (RecordCount() >= FBufferCount)
        DropLast();
    FRecords.PushFront(std::move(record));
    ++FActiveRecord;
    FCurrentRecord = 0;
    return true;
}

void TDataSet::FillFrom(TGetMode mode) {
    // The window is replaced only once the new position's row is in.
    RecordPtr record = FetchRecord(mode);
    ClearRecords();
    if (!record) {
        FAtStart = FAtEnd = true;
        return;
    }
    FRecords.PushBack(std::move(record));
    FCurrentRecord = 0;
    FActiveRecord = 0;
    if (mode == TGetMode::gmLast) {
        FAtEnd = true;
        while (RecordCount() < FBufferCount && GetPriorRecord()) {
        }
        FActiveRecord = RecordCount() - 1;
    } else {
        FAtStart = true;
        while (RecordCount() < FBufferCount && GetNextRecord()) {
        }
    }
    KeepSpare();
}

void TDataSet::KeepSpare() {
    // Every move fetches its row before the one it replaces leaves the window: one record more
    // than the window, made now rather than on the move.
    if (FSpare.empty())
        FSpare.push_back(AllocRecordBuffer());
}

void TDataSet::First() {
    GoToEnd(TGetMode::gmFirst);
}

void TDataSet::Last() {
    GoToEnd(TGetMode::gmLast);
}

void TDataSet::GoToEnd(TGetMode mode) {
    CheckActive();
    CheckBrowseMode();
    try {
        FillFrom(mode);
    } catch (...) {
        DataEvent(TDataEvent::dataChanged);
        throw;
    }
    // The end reached is known; the other one only when there are no rows at all.
    const bool atLast = mode == TGetMode::gmLast;
    FBof = !atLast || IsEmpty();
    FEof = atLast || IsEmpty();
    DataEvent(TDataEvent::dataChanged);
}

int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    if (IsEmpty()) {
        FBof = FEof = true;
        DataEvent(TDataEvent::recordChanged);
        return 0;
    }
    FBof = FEof = false;
    int moved = 0;
    int scrolled = 0;
    bool windowChanged = false;
    // One event per move: controls treat a scroll as new rows in the window.
    auto notify = [&] {
        if (scrolled != 0)
            DataEvent(TDataEvent::scrolled, scrolled);
        else if (windowChanged)
            DataEvent(TDataEvent::dataChanged);
        else
            DataEvent(TDataEvent::recordChanged);
    };
    try {
        while (distance > 0) {
            if (FActiveRecord < RecordCount() - 1) {
                ++FActiveRecord;
            } else {
                const bool full = RecordCount() >= FBufferCount;
                if (!GetNextRecord()) {
                    FEof = true;
                    break;
                }
                FActiveRecord = RecordCount() - 1;
                windowChanged = true;
                scrolled += full ? 1 : 0;
            }
            --distance;
            ++moved;
        }
        while (distance < 0) {
            if (FActiveRecord > 0) {
                --FActiveRecord;
            } else {
                const bool full = RecordCount() >= FBufferCount;
                if (!GetPriorRecord()) {
                    FBof = true;
                    break;
                }
                FActiveRecord = 0;
                windowChanged = true;
                scrolled -= full ? 1 : 0;
            }
            ++distance;
            --moved;
        }
    } catch (...) {
        notify();
        throw;
    }
    notify();
    return moved;
}

int TDataSet::WantedBufferCount() const {
    int wanted = 1;
    for (const TDataSource* source : FDataSources)
        wanted = std::max(wanted, source->WantedBufferCount());
    return wanted;
}

void TDataSet::RegisterDataSource(TDataSource* source) {
    if (!FDataSources.contains(source))
        FDataSources.append(source);
}

void TDataSet::UnregisterDataSource(TDataSource* source) {
    FDataSources.removeAll(source);
}

void TDataSet::UpdateBufferCount() {
    const int wanted = WantedBufferCount();
    if (wanted == FBufferCount)
        return;
    FBufferCount = wanted;
    // An inserted row has no place in the cursor yet: the window is fitted once it is posted.
    if (!Active() || IsEmpty() || FState == TDataSetState::dsInsert)
        return;
    try {
        FitToBufferCount();
    } catch (...) {
        DataEvent(TDataEvent::dataChanged);
        throw;
    }
    DataEvent(TDataEvent::dataChanged);
}

void TDataSet::FitToBufferCount() {
    while (RecordCount() > FBufferCount) {
        // Keep the active row in the window; the top row stays where it is if it can.
        if (FActiveRecord == RecordCount() - 1)
            DropFirst();
        else
            DropLast();
    }
    while (RecordCount() < FBufferCount && GetNextRecord()) {
    }
    while (RecordCount() < FBufferCount && GetPriorRecord()) {
    }
    KeepSpare();
}

TRecordBuffer& TDataSet::ActiveBuffer() const {
    if (FActiveRecord < 0 || FActiveRecord >= RecordCount())
        throw std::out_of_range("no active row");
    return FRecords[FActiveRecord];
}

// ---------------------------------------------------------------------------------------------
// Sorting, filtering and finding

bool TDataSet::CanSortBy(int field) const {
    return CanOrderRows() && field >= 0 && field < FieldCount() && !Fields(field)->IsBlob();
}

void TDataSet::SetRowCriteria(const TRowCriteria&) {
    throw EDatabaseError("These rows cannot be sorted or filtered.");
}

int TDataSet::MatchingField(const TRowSearch& search, const TRecordBuffer& buffer) const {
    // Long and binary values show as placeholders, not as what they hold.
    for (const int field : search.Fields)
        if (field >= 0 && field < FieldCount() && !Fields(field)->IsBlob() &&
            search.Matches(Fields(field)->Text(GetFieldValue(buffer, field))))
            return field;
    return -1;
}

TSearchResult TDataSet::Find(const TRowSearch& search, bool forward) {
    CheckActive();
    CheckBrowseMode();
    if (IsEmpty() || search.Text.isEmpty() || search.Fields.isEmpty())
        return {};
    // The rows held already come first: nothing is fetched for them.
    const int step = forward ? 1 : -1;
    for (int record = FActiveRecord + step; record >= 0 && record < RecordCount(); record += step) {
        const int field = MatchingField(search, FRecords[record]);
        if (field < 0)
            continue;
        FActiveRecord = record;
        FBof = FEof = false;
        DataEvent(TDataEvent::recordChanged);
        return {field, false};
    }
    if (forward ? FAtEnd : FAtStart)
        return {};
    if (!PutCursorNear(forward ? RecordCount() - 1 : 0, -step))
        return {};
    RecordPtr found = TakeSpare();
    TSearchResult result;
    {
        FFetching = true;
        const auto fetched = qScopeGuard([this] { FFetching = false; });
        try {
            result = FindBeyond(search, forward, FRecords[FCurrentRecord], *found);
        } catch (...) {
            Recycle(std::move(found));
            FCurrentRecord = -1;
            throw;
        }
    }
    // A cursor that moves only forward cannot come back to the window's rows: it shows the row
    // a stopped search came to, and after one that found nothing it has no rows left.
    const bool forwardOnly = RefusesPositioning();
    if (!result.Found() && !(forwardOnly && result.Stopped)) {
        Recycle(std::move(found));
        FCurrentRecord = -1;
        if (forwardOnly)
            FAtEnd = true;
        return result;
    }
    try {
        ShowFound(std::move(found));
    } catch (...) {
        DataEvent(TDataEvent::dataChanged);
        throw;
    }
    FBof = FEof = false;
    DataEvent(TDataEvent::dataChanged);
    return result;
}

TSearchResult TDataSet::FindBeyond(const TRowSearch& search, bool forward, const TRecordBuffer&,
                                   TRecordBuffer& found) {
    const TGetMode mode = forward ? TGetMode::gmNext : TGetMode::gmPrior;
    while (GetRecord(found, mode)) {
        const int field = MatchingField(search, found);
        if (field >= 0)
            return {field, false};
    }
    return {};
}

void TDataSet::ShowFound(RecordPtr record) {
    ClearRecords();
    FRecords.PushBack(std::move(record));
    FCurrentRecord = 0;
    FActiveRecord = 0;
    while (RecordCount() < FBufferCount && GetNextRecord()) {
    }
    // Where the rows after it do not fill the window, the rows before it do: the row found stays
    // on screen at the end of the rows as well.
    if (!RefusesPositioning())
        while (RecordCount() < FBufferCount && GetPriorRecord()) {
        }
    KeepSpare();
}

// ---------------------------------------------------------------------------------------------
// Changing rows

void TDataSet::SetFieldData(TRecordBuffer&, int, const QVariant&) {
    throw EDatabaseError(ReadOnlyMessage);
}

void TDataSet::CopyRecordBuffer(const TRecordBuffer&, TRecordBuffer&) const {
    throw EDatabaseError(ReadOnlyMessage);
}

void TDataSet::InitRecordBuffer(TRecordBuffer&) {
    throw EDatabaseError(ReadOnlyMessage);
}

void TDataSet::InternalPost(TRecordBuffer&, const TRecordBuffer*, const std::vector<bool>&) {
    throw EDatabaseError(ReadOnlyMessage);
}

void TDataSet::InternalDelete(TRecordBuffer&) {
    throw EDatabaseError(ReadOnlyMessage);
}

void TDataSet::InternalRefreshRecord(TRecordBuffer&) {}

void TDataSet::InternalEdit(const TRecordBuffer&) {}

void TDataSet::Edit() {
    CheckActive();
    if (Editing())
        return;
    CheckCanModify();
    if (IsEmpty()) {
        Insert();
        return;
    }
    InternalEdit(ActiveBuffer());
    RecordPtr saved = AllocRecordBuffer();
    CopyRecordBuffer(ActiveBuffer(), *saved);
    FSavedRecord = std::move(saved);
    FModified.assign(FFields.size(), false);
    SetState(TDataSetState::dsEdit);
}

void TDataSet::Insert() {
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
    RecordPtr record = TakeSpare();
    InitRecordBuffer(*record);
    const int at = std::max(FActiveRecord, 0);
    FRecords.Insert(at, std::move(record));
    FActiveRecord = at;
    if (FCurrentRecord >= at)
        ++FCurrentRecord;
    FModified.assign(FFields.size(), false);
    FState = TDataSetState::dsInsert;
    DataEvent(TDataEvent::stateChanged);
    DataEvent(TDataEvent::dataChanged);
}

void TDataSet::Append() {
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
    if (!IsEmpty())
        Last();
    RecordPtr record = TakeSpare();
    InitRecordBuffer(*record);
    FRecords.PushBack(std::move(record));
    FActiveRecord = RecordCount() - 1;
    if (RecordCount() > FBufferCount)
        DropFirst();
    FEof = true;
    FModified.assign(FFields.size(), false);
    FState = TDataSetState::dsInsert;
    DataEvent(TDataEvent::stateChanged);
    DataEvent(TDataEvent::dataChanged);
}

void TDataSet::SetFieldValue(int field, const QVariant& value) {
    CheckField(field);
    CheckFieldWritable(field);
    // Checked once, here, whoever hands the value over.
    StoreFieldValue(field, Fields(field)->Normalize(value));
}

void TDataSet::SetFieldText(int field, const QString& text) {
    CheckField(field);
    // Read once, into the form the field's kind keeps: text that is no value of it is refused
    // first, as the field refuses it.
    const QVariant value = Fields(field)->ValueFromText(text);
    CheckFieldWritable(field);
    StoreFieldValue(field, value);
}

void TDataSet::CheckField(int field) const {
    CheckActive();
    if (field < 0 || field >= FieldCount())
        throw EDatabaseError("Field index out of range");
}

void TDataSet::CheckFieldWritable(int field) const {
    if (FieldReadOnly(FActiveRecord, field))
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified")
                                 .arg(Fields(field)->FieldName())
                                 .toStdString());
}

void TDataSet::StoreFieldValue(int field, const QVariant& value) {
    if (!Editing())
        Edit();
    SetFieldData(ActiveBuffer(), field, value);
    FModified[static_cast<size_t>(field)] = true;
    DataEvent(TDataEvent::recordChanged);
}

void TDataSet::Post() {
    CheckActive();
    if (!Editing())
        return;
    // Controls hand over a value still being typed. A direct call, not a signal: a value they
    // refuse stops the post with its error, which must not pass through Qt's signal delivery.
    for (TDataSource* source : QList<TDataSource*>(FDataSources))
        source->UpdateData();
    if (std::none_of(FModified.begin(), FModified.end(), [](bool changed) { return changed; })) {
        // Nothing typed: an edited row needs no sending, a new row is dropped.
        Cancel();
        return;
    }
    const bool inserting = FState == TDataSetState::dsInsert;
    if (inserting && HoldsNoValue(ActiveBuffer())) {
        // Typed into and emptied again: as good as untouched.
        Cancel();
        return;
    }
    // Sending moves the cursor, whether it succeeds or not.
    FCurrentRecord = -1;
    // A failed post leaves the row as it is, to be posted again or cancelled.
    InternalPost(ActiveBuffer(), inserting ? nullptr : FSavedRecord.get(), FModified);
    EndChange();
    DataEvent(TDataEvent::stateChanged);
    FitAfterInsert(inserting);
}

bool TDataSet::HoldsNoValue(const TRecordBuffer& buffer) const {
    for (int field = 0; field < FieldCount(); ++field)
        if (!GetFieldValue(buffer, field).isNull())
            return false;
    return true;
}

void TDataSet::Cancel() {
    CheckActive();
    if (!Editing())
        return;
    const bool inserting = FState == TDataSetState::dsInsert;
    if (inserting) {
        Recycle(FRecords.Remove(FActiveRecord));
        if (FCurrentRecord > FActiveRecord)
            --FCurrentRecord;
        FActiveRecord = std::min(FActiveRecord, RecordCount() - 1);
    } else if (FSavedRecord) {
        CopyRecordBuffer(*FSavedRecord, ActiveBuffer());
    }
    EndChange();
    DataEvent(TDataEvent::stateChanged);
    FitAfterInsert(inserting);
}

void TDataSet::FitAfterInsert(bool inserted) {
    // The new row took a place of its own in the window, and the controls may have asked for
    // another window meanwhile.
    if (inserted && !IsEmpty()) {
        try {
            FitToBufferCount();
        } catch (...) {
            DataEvent(TDataEvent::dataChanged);
            throw;
        }
    }
    DataEvent(TDataEvent::dataChanged);
}

void TDataSet::EndChange() noexcept {
    FSavedRecord.reset();
    FModified.clear();
    FState = TDataSetState::dsBrowse;
}

void TDataSet::Delete() {
    CheckActive();
    CheckCanModify();
    if (FState == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw EDatabaseError("Cannot perform this operation on an empty dataset");
    if (FState == TDataSetState::dsEdit)
        Cancel();
    const TRecordBuffer* deleted = &ActiveBuffer();
    // Deleting moves the cursor, whether it succeeds or not.
    FCurrentRecord = -1;
    InternalDelete(ActiveBuffer());
    TakeOutOfWindow(deleted);
}

void TDataSet::TakeOutOfWindow(const TRecordBuffer* deleted) {
    // The row leaves the window (once: its buffer may come back for another row), and the window
    // is filled again from the cursor.
    const auto removeDeleted = [this, &deleted] {
        if (!deleted)
            return;
        const int at = FRecords.IndexOf(deleted);
        deleted = nullptr;
        if (at < 0)
            return;
        if (FActiveRecord > at)
            --FActiveRecord;
        Recycle(FRecords.Remove(at));
    };
    const auto placeActive = [this] {
        FActiveRecord = IsEmpty() ? -1 : std::clamp(FActiveRecord, 0, RecordCount() - 1);
    };
    try {
        // The window's only row is the one place left to fetch a neighbour from: it stays until
        // the neighbour has taken its place.
        if (RecordCount() == 1 && !GetNextRecord())
            GetPriorRecord();
        removeDeleted();
        while (RecordCount() < FBufferCount && GetNextRecord()) {
        }
        while (RecordCount() < FBufferCount && GetPriorRecord()) {
        }
    } catch (...) {
        removeDeleted();
        placeActive();
        DataEvent(TDataEvent::dataChanged);
        throw;
    }
    placeActive();
    if (IsEmpty())
        FBof = FEof = true;
    DataEvent(TDataEvent::dataChanged);
}

void TDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    if (!IsEmpty()) {
        FCurrentRecord = -1;
        InternalRefreshRecord(ActiveBuffer());
    }
    DataEvent(TDataEvent::dataChanged);
}

// ---------------------------------------------------------------------------------------------
// Taking changes back

TDataSet::TUndone TDataSet::InternalUndo() {
    throw EDatabaseError(ReadOnlyMessage);
}

bool TDataSet::CanUndo() const {
    return Active() && CanModify() && (Editing() || HasSavedChange());
}

QString TDataSet::UndoText() const {
    if (Active() && !CanModify())
        return QStringLiteral("Nothing to undo: the rows are read-only");
    if (Active() && Editing())
        return QStringLiteral("Undo the typing in this row, not saved yet");
    if (!Active() || !HasSavedChange())
        return QStringLiteral("Nothing to undo");
    return SavedChangeText();
}

void TDataSet::Undo() {
    CheckActive();
    if (Editing()) {
        Cancel();
        return;
    }
    CheckCanModify();
    if (!HasSavedChange())
        return;
    // Writing moves the cursor, whether it succeeds or not.
    FCurrentRecord = -1;
    TUndone undone;
    try {
        undone = InternalUndo();
    } catch (...) {
        // What is left to take back may be another change now.
        DataEvent(TDataEvent::dataChanged);
        throw;
    }
    ShowUndone(undone);
}

void TDataSet::ShowUndone(const TUndone& undone) {
    int at = -1;
    for (int i = 0; undone.IsRow && i < RecordCount() && at < 0; ++i)
        if (undone.IsRow(FRecords[i]))
            at = i;
    switch (undone.Effect) {
    case TUndone::TEffect::ueRemoved:
        if (at < 0) {
            DataEvent(TDataEvent::dataChanged);
            return;
        }
        TakeOutOfWindow(&FRecords[at]);
        return;
    case TUndone::TEffect::ueChanged:
        if (at >= 0) {
            CopyRecordBuffer(*undone.Row, FRecords[at]);
            FActiveRecord = at;
            DataEvent(TDataEvent::dataChanged);
            return;
        }
        // A row the cursor does not hold shows only in the window.
        if (!HeldByCursor(*undone.Row)) {
            DataEvent(TDataEvent::dataChanged);
            return;
        }
        break;
    case TUndone::TEffect::ueRestored:
        break;
    case TUndone::TEffect::ueAdded:
        PutInWindow(*undone.Row);
        return;
    }
    FillAround(*undone.Row);
}

void TDataSet::PutInWindow(const TRecordBuffer& row) {
    RecordPtr record = TakeSpare();
    CopyRecordBuffer(row, *record);
    const int at = std::max(FActiveRecord, 0);
    FRecords.Insert(at, std::move(record));
    FActiveRecord = at;
    if (FCurrentRecord >= at)
        ++FCurrentRecord;
    if (RecordCount() > FBufferCount) {
        if (FActiveRecord == RecordCount() - 1)
            DropFirst();
        else
            DropLast();
    }
    FBof = FEof = false;
    KeepSpare();
    DataEvent(TDataEvent::dataChanged);
}

void TDataSet::FillAround(const TRecordBuffer& row) {
    const int place = std::max(FActiveRecord, 0);
    RecordPtr record = TakeSpare();
    CopyRecordBuffer(row, *record);
    try {
        InternalSetToRecord(*record);
    } catch (...) {
        Recycle(std::move(record));
        DataEvent(TDataEvent::dataChanged);
        throw;
    }
    ClearRecords();
    FRecords.PushBack(std::move(record));
    FCurrentRecord = 0;
    FActiveRecord = 0;
    FBof = FEof = false;
    try {
        for (int above = 0; above < place && GetPriorRecord(); ++above) {
        }
        while (RecordCount() < FBufferCount && GetNextRecord()) {
        }
        while (RecordCount() < FBufferCount && GetPriorRecord()) {
        }
        KeepSpare();
    } catch (...) {
        DataEvent(TDataEvent::dataChanged);
        throw;
    }
    DataEvent(TDataEvent::dataChanged);
}

TDataSet::TValueRead TDataSet::ReadValue(int record, int field, const TPieceTaker& take) {
    CheckActive();
    if (record < 0 || record >= RecordCount() || field < 0 || field >= FieldCount())
        throw EDatabaseError("There is no value to read here.");
    const TRecordBuffer& buffer = FRecords[record];
    if (!HeldByCursor(buffer))
        throw EDatabaseError("This row was added since the table was opened: open the table "
                             "again to see its values.");
    // A long value is read once a fetch: the cursor fetches the row again, even where it stands
    // on it already. A cursor that moves forward only cannot, and hands over what it read.
    const bool afresh = !RefusesPositioning();
    if (afresh) {
        FCurrentRecord = -1;
        InternalSetToRecord(buffer);
        FCurrentRecord = record;
    }
    return InternalReadValue(buffer, field, afresh, take);
}

TDataSet::TValueRead TDataSet::InternalReadValue(const TRecordBuffer&, int, bool,
                                                 const TPieceTaker&) {
    throw EDatabaseError("This data set cannot read a value piece by piece.");
}

void TDataSet::WriteValue(int field, const std::shared_ptr<TValueSource>& source) {
    CheckActive();
    CheckCanModify();
    if (Editing())
        throw EDatabaseError("Post or cancel the changes of this row before its value is saved.");
    if (IsEmpty() || field < 0 || field >= FieldCount())
        throw EDatabaseError("There is no value to write here.");
    if (const QString why = WhyValuesNotWritten(); !why.isEmpty())
        throw EDatabaseError(why.toStdString());
    CheckFieldWritable(field);
    TRecordBuffer& buffer = ActiveBuffer();
    if (!HeldByCursor(buffer))
        throw EDatabaseError("This row was added since the table was opened: open the table "
                             "again to change it.");
    InternalWriteValue(buffer, field, source);
    Refresh();
}

void TDataSet::InternalWriteValue(TRecordBuffer&, int, const std::shared_ptr<TValueSource>&) {
    throw EDatabaseError("This data set cannot write a value piece by piece.");
}

void TDataSet::CheckBrowseMode() {
    if (Editing())
        Post();
}
