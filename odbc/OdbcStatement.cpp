/*
 * Ties one ODBC statement handle to a connection and wraps the calls made on it. A connection must
 * be set before Allocate, and a handle allocated before the attribute and data calls. While it has
 * a connection the object is registered there as a statement owner; changing the connection drops
 * the handle and moves the registration.
 */
#include "OdbcStatement.h"

#include "EODBC.h"
#include "THdbc.h"

namespace odbc {

Statement::~Statement() {
    FHandle.reset();
    if (FConnection)
        FConnection->RemoveStatementOwner(this);
}

void Statement::SetConnection(THdbc* connection) {
    if (FConnection == connection)
        return;
    FHandle.reset();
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

// SQL_SUCCESS_WITH_INFO passes as success, but SQL_NO_DATA does not, so a caller that expects it
// must test for it first. The connection's own check sees a failure first; if that returns,
// odbc::check gets the same status.
void Statement::Check(SQLRETURN status) {
    if (SQL_SUCCEEDED(status))
        return;
    if (FConnection)
        FConnection->Check(status, SQL_HANDLE_STMT, FHandle.get());
    odbc::check(status, SQL_HANDLE_STMT, FHandle.get());
}

SQLULEN Statement::GetAttribute(SQLINTEGER attribute, SQLULEN fallback) {
    // Some drivers report success without writing the value.
    SQLULEN value = fallback;
    Call(SQLGetStmtAttr, attribute, static_cast<SQLPOINTER>(&value), SQLINTEGER(0),
         static_cast<SQLINTEGER*>(nullptr));
    return value;
}

void Statement::SetAttributeIfDiffers(SQLINTEGER attribute, SQLULEN value) {
    // Starting from the wanted value makes a driver that reports success without writing look as
    // if it already agreed, and nothing is set. A failed read also leaves the attribute alone,
    // without an error.
    SQLULEN current = value;
    if (!SQL_SUCCEEDED(SQLGetStmtAttr(FHandle.get(), attribute, &current, 0, nullptr)) ||
        current == value)
        return;
    SetAttribute(attribute, value);
}

void Statement::SetAttribute(SQLINTEGER attribute, SQLULEN value) {
    // An integer attribute travels in the pointer argument itself, not as an address to read from.
    Call(SQLSetStmtAttr, attribute, reinterpret_cast<SQLPOINTER>(value),
         SQLINTEGER(SQL_IS_UINTEGER));
}

SQLLEN Statement::NumericColumnAttribute(SQLUSMALLINT column, SQLUSMALLINT field, SQLLEN fallback) {
    SQLLEN value = fallback;
    Call(SQLColAttribute, column, field, static_cast<SQLPOINTER>(nullptr), SQLSMALLINT(0),
         static_cast<SQLSMALLINT*>(nullptr), &value);
    return value;
}

QByteArray Statement::TextColumnAttribute(SQLUSMALLINT column, SQLUSMALLINT field) {
    char text[256] = {};
    SQLSMALLINT length = 0;
    Call(SQLColAttribute, column, field, static_cast<SQLPOINTER>(text), SQLSMALLINT(sizeof text),
         &length, static_cast<SQLLEN*>(nullptr));
    // The text is measured up to its first zero within the buffer, not taken from the length the
    // driver reports, which can exceed what fitted.
    return QByteArray(text, static_cast<qsizetype>(qstrnlen(text, sizeof text)));
}

// Reads one column by calling SQLGetData until the driver has no more, each call going on where
// the last one stopped. pieceSize must be above zero, or no piece would bring the value forward.
QByteArray Statement::GetData(SQLUSMALLINT column, SQLSMALLINT targetType, qsizetype pieceSize,
                              bool* isNull, const char* noTotalMessage) {
    // The driver ends each piece of character data with a zero, so the buffer gets one byte more
    // than is kept.
    const qsizetype terminator = targetType == SQL_C_CHAR ? 1 : 0;
    QByteArray value;
    QByteArray piece(pieceSize + terminator, Qt::Uninitialized);
    *isNull = false;
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN status = SQLGetData(FHandle.get(), column, targetType, piece.data(),
                                            static_cast<SQLLEN>(piece.size()), &indicator);
        // Tested before Check, which would treat it as a failure; it ends the value with what has
        // been gathered.
        if (status == SQL_NO_DATA)
            break;
        Check(status);
        if (indicator == SQL_NULL_DATA) {
            *isNull = true;
            break;
        }
        if (indicator == SQL_NO_TOTAL && noTotalMessage)
            throw EODBCPack(noTotalMessage);
        // A piece that did not hold the rest comes back with 01004 and a full buffer.
        const bool more = status == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || indicator > pieceSize ||
                           (terminator && indicator >= piece.size()));
        // The indicator tells what was left before this call. With pieces of 4, a text of 10 bytes
        // reports 10, 6 and 2: two full pieces are appended, then the last 2 bytes.
        if (more) {
            value.append(piece.constData(), pieceSize);
            continue;
        }
        value.append(piece.constData(), qMin<qsizetype>(indicator, pieceSize));
        break;
    }
    return value;
}

void Statement::ReleaseStatements() noexcept {
    // The callback runs while the handle is still held. As the function is noexcept, an exception
    // from it would end the program. The connection stays assigned, so Allocate can be called
    // again.
    if (FOnRelease)
        FOnRelease();
    FHandle.reset();
}

} // namespace odbc
