#include "OdbcStatement.h"

#include "EODBC.h"
#include "THdbc.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace odbc {

namespace {

const QString ReadActivity = QStringLiteral("Reading a long value");

/// The least room a long value's storage gets when it grows: most long values fit at once.
constexpr qsizetype LongValueCapacity = 1024;
/// The first piece a long value is read in; the pieces after it grow.
constexpr qsizetype FirstPieceSize = 4096;

} // namespace

Statement::~Statement() {
    FHandle.Reset();
    if (FConnection)
        FConnection->RemoveStatementOwner(this);
}

void Statement::SetConnection(THdbc* connection) {
    if (FConnection == connection)
        return;
    FHandle.Reset();
    if (FConnection)
        FConnection->RemoveStatementOwner(this);
    FConnection = connection;
    if (FConnection)
        FConnection->AddStatementOwner(this);
}

void Statement::Allocate() {
    if (!FConnection)
        throw EODBCPack("No connection assigned.");
    FHandle = FConnection->AllocateStatement();
}

void Statement::Fail(SQLRETURN status) {
    const bool cancelled = std::exchange(FCancelled, false);
    try {
        if (FConnection)
            FConnection->Check(status, SQL_HANDLE_STMT, FHandle.Get());
        throw EODBC::FromHandle(status, SQL_HANDLE_STMT, FHandle.Get());
    } catch (EODBC& error) {
        // The user asked for it: nothing may take another way past it.
        if (cancelled)
            error.MarkCancelled();
        throw;
    }
}

bool Statement::Reported(const char* state) const {
    for (SQLSMALLINT number = 1;; ++number) {
        SQLCHAR found[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, FHandle.Get(), number, found,
                                         &nativeError, nullptr, 0, &length)))
            return false;
        if (std::strncmp(reinterpret_cast<const char*>(found), state, SQL_SQLSTATE_SIZE) == 0)
            return true;
    }
}

SQLLEN Statement::DiagnosticFieldOr(SQLSMALLINT field, SQLLEN fallback) const {
    // A raw call: a driver that does not answer leaves the fallback.
    SQLLEN value = fallback;
    if (!SQL_SUCCEEDED(
            SQLGetDiagField(SQL_HANDLE_STMT, FHandle.Get(), 0, field, &value, 0, nullptr)))
        return fallback;
    return value;
}

SQLULEN Statement::AttributeOr(SQLINTEGER attribute, SQLULEN fallback) const {
    // A raw call: a driver that does not answer leaves the fallback, as one that reports success
    // without writing does.
    SQLULEN value = fallback;
    if (!SQL_SUCCEEDED(SQLGetStmtAttr(FHandle.Get(), attribute, &value, 0, nullptr)))
        return fallback;
    return value;
}

void Statement::SetAttributeIfDiffers(SQLINTEGER attribute, SQLULEN value) {
    if (AttributeOr(attribute, value) != value)
        SetAttribute(attribute, value);
}

void Statement::SetAttribute(SQLINTEGER attribute, SQLULEN value) {
    Call(SQLSetStmtAttr, attribute, reinterpret_cast<SQLPOINTER>(value),
         SQLINTEGER(SQL_IS_UINTEGER));
}

SQLLEN Statement::NumericColumnAttribute(SQLUSMALLINT column, SQLUSMALLINT field, SQLLEN fallback) {
    SQLLEN value = fallback;
    Call(SQLColAttribute, column, field, static_cast<SQLPOINTER>(nullptr), SQLSMALLINT(0),
         static_cast<SQLSMALLINT*>(nullptr), &value);
    return value;
}

SQLLEN Statement::NumericColumnAttributeOr(SQLUSMALLINT column, SQLUSMALLINT field,
                                           SQLLEN fallback) const {
    // A raw call: a driver that does not answer leaves the fallback.
    SQLLEN value = fallback;
    if (!SQL_SUCCEEDED(SQLColAttribute(FHandle.Get(), column, field, nullptr, 0, nullptr, &value)))
        return fallback;
    return value;
}

QByteArray Statement::TextColumnAttribute(SQLUSMALLINT column, SQLUSMALLINT field) {
    char text[256] = {};
    SQLSMALLINT length = 0;
    Call(SQLColAttribute, column, field, static_cast<SQLPOINTER>(text), SQLSMALLINT(sizeof text),
         &length, static_cast<SQLLEN*>(nullptr));
    return QByteArray(text, static_cast<qsizetype>(qstrnlen(text, sizeof text)));
}

QByteArray Statement::TextColumnAttributeOr(SQLUSMALLINT column, SQLUSMALLINT field) {
    try {
        return TextColumnAttribute(column, field);
    } catch (const EODBC& error) {
        if (error.IsConnectionFailure())
            throw;
        return {};
    }
}

QByteArray Statement::GetData(SQLUSMALLINT column, SQLSMALLINT targetType, qsizetype pieceSize,
                              bool* isNull, const char* noTotalMessage) {
    QByteArray value;
    *isNull = !GetDataInto(value, column, targetType, pieceSize, noTotalMessage);
    return value;
}

template <typename Take>
bool Statement::ForEachPiece(SQLUSMALLINT column, SQLSMALLINT targetType, qsizetype pieceSize,
                             const char* noTotalMessage, Take take) {
    const qsizetype terminator = targetType == SQL_C_CHAR ? 1 : 0;
    // Reused from call to call: long values are read for every fetched row.
    const std::shared_ptr<TPiece> piece = FPiece;
    if (piece->Buffer.size() < pieceSize + terminator)
        piece->Buffer.resize(pieceSize + terminator);
    char* const buffer = piece->Buffer.data();
    // The first piece is small and each next one twice as large, up to pieceSize: SQLite ODBC
    // fills the whole buffer it is given, and most values of a column of long text are short.
    qsizetype size = std::min(pieceSize, FirstPieceSize);
    for (;; size = std::min(pieceSize, 2 * size)) {
        piece->Indicator = 0;
        const SQLRETURN status = RunLong(ReadActivity, piece, SQLGetData, column, targetType,
                                         static_cast<SQLPOINTER>(buffer),
                                         static_cast<SQLLEN>(size + terminator), &piece->Indicator);
        const SQLLEN indicator = piece->Indicator;
        if (status == SQL_NO_DATA)
            return true;
        Check(status);
        if (indicator == SQL_NULL_DATA)
            return false;
        if (indicator == SQL_NO_TOTAL && noTotalMessage)
            throw EODBCPack(noTotalMessage);
        // A piece that did not hold the rest comes back with 01004 and a full buffer.
        const bool more =
            status == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > size);
        const qsizetype taken =
            more ? size : qBound<qsizetype>(0, static_cast<qsizetype>(indicator), size);
        if (!take(buffer, taken, indicator) || !more)
            return true;
    }
}

bool Statement::GetDataInto(QByteArray& value, SQLUSMALLINT column, SQLSMALLINT targetType,
                            qsizetype pieceSize, const char* noTotalMessage) {
    // The value's storage is kept from row to row: each piece goes in with one resize.
    qsizetype length = 0;
    const bool present = ForEachPiece(
        column, targetType, pieceSize, noTotalMessage,
        [&](const char* data, qsizetype taken, SQLLEN) {
            const qsizetype needed = length + taken;
            if (needed > value.capacity()) {
                // Grown with room to spare, keeping only what is read so far: the same storage
                // then takes row after row without another allocation.
                value.resize(length);
                value.reserve(std::max({needed, 2 * value.capacity(), LongValueCapacity}));
            }
            if (value.size() != needed)
                value.resize(needed);
            std::memcpy(value.data() + length, data, static_cast<size_t>(taken));
            length += taken;
            return true;
        });
    // Resized only where it differs: this runs for every long value of every fetched row.
    const qsizetype size = present ? length : 0;
    if (value.size() != size)
        value.resize(size);
    return present;
}

bool Statement::ReadPieces(SQLUSMALLINT column, SQLSMALLINT targetType, qsizetype pieceSize,
                           const PieceTaker& take) {
    return ForEachPiece(column, targetType, pieceSize, nullptr,
                        [&](const char* data, qsizetype taken, SQLLEN indicator) {
                            // The first piece's indicator is the whole value's size, where the
                            // driver knows it.
                            return take(QByteArrayView(data, taken),
                                        indicator == SQL_NO_TOTAL ? -1 : qint64(indicator));
                        });
}

SQLLEN Statement::ValueLength(SQLUSMALLINT column, SQLSMALLINT targetType) {
    // Asked for every long value of every fetched row. A call given up keeps the piece alive
    // and leaves by an exception, so the reference stays good for as long as it is used.
    TPiece& piece = *FPiece;
    if (piece.Buffer.isEmpty())
        piece.Buffer.resize(1);
    piece.Indicator = 0;
    // No room at all, not even for a terminating zero: the driver tells NULL or the length
    // (01004) and converts nothing. Given room for the zero, psqlODBC converts the whole value
    // into a buffer of its own, to hand it over in pieces.
    const SQLRETURN status =
        RunLong(ReadActivity, FPiece, SQLGetData, column, targetType,
                static_cast<SQLPOINTER>(piece.Buffer.data()), SQLLEN(0), &piece.Indicator);
    // An empty value may come as no data at all.
    if (status == SQL_NO_DATA)
        return 0;
    Check(status);
    return piece.Indicator;
}

void Statement::ReserveLongValue(QByteArray& value) {
    value.reserve(LongValueCapacity);
}

SQLRETURN Statement::RunStoppable(const TActivity& what, const TStoppable& run, TStopping stopping,
                                  std::function<TCallProgress()> progress) {
    SQLHSTMT handle = FHandle.Get();
    TWaiter* waiter = odbc::waiter();
    FCancelled = false;
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    if (!waiter)
        return run(handle, *stop);
    const bool driverToo = stopping == TStopping::spDriverToo;
    TLongCall call{what.What,
                   what.Done,
                   [run, handle, stop] { return run(handle, *stop); },
                   [stop, handle, driverToo] {
                       // The flag first: whatever the driver's cancel does to the cursor, the
                       // run knows it was stopped.
                       stop->store(true);
                       if (driverToo)
                           SQLCancel(handle);
                   },
                   stop,
                   std::move(progress)};
    return WaitFor(*waiter, call);
}

SQLRETURN Statement::WaitFor(TWaiter& waiter, TLongCall& call) {
    SQLRETURN result = SQL_ERROR;
    const std::shared_ptr<TAftermath> aftermath = waiter.Wait(call, result);
    if (!aftermath) {
        FCancelled = call.Cancelled && !SQL_SUCCEEDED(result);
        return result;
    }
    // The call still runs on this handle and may still write its piece: from now on nothing
    // here touches either.
    aftermath->Add([handle = FHandle.Release()] { SQLFreeHandle(SQL_HANDLE_STMT, handle); });
    FPiece = std::make_shared<TPiece>();
    if (FConnection)
        FConnection->GiveUp(aftermath, !call.Done.isEmpty());
    throw EODBCPack("The statement was given up.");
}

void Statement::AbandonStatements(std::vector<void*>& handles) noexcept {
    if (FHandle)
        handles.push_back(FHandle.Release());
    if (FOnRelease)
        FOnRelease();
}

void Statement::ReleaseStatements() noexcept {
    if (FOnRelease)
        FOnRelease();
    FHandle.Reset();
}

} // namespace odbc
