/*
 * Turns the failure of an ODBC call into an exception that carries the handle's diagnostic
 * records. FromHandle reads them one by one for SQL_ERROR and makes up a single record for other
 * return codes. Made-up records have an empty SQLSTATE, which is how AsConnectionLost later tells
 * them from the driver's own. WithNote and AsConnectionLost build changed copies and leave the
 * original as it was.
 */
#include "EODBC.h"

#include "AnsiText.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>

namespace {

std::string firstMessage(const std::vector<TODBCDiagnostic>& records) {
    return records.empty() ? std::string() : records.front().Message.toStdString();
}

/// Room for most messages at the first asking.
constexpr SQLSMALLINT MessageRoom = 512;

/// Reads record `number` whole; false when there is none (or it cannot be read), with the status
/// in `status`.
bool readRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number,
                TODBCDiagnostic& record, SQLRETURN& status) {
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    QByteArray text;
    SQLINTEGER nativeError = 0;
    SQLSMALLINT textLength = 0;
    constexpr int LargestRoom = std::numeric_limits<SQLSMALLINT>::max();
    // A length of room - 1 may be an exact fit or a cut one, so only a shorter text ends the loop
    // early. A message of 1200 bytes is read with room for 512, then 1201, then 2402; at 32767 the
    // loop takes what it got.
    for (int room = MessageRoom;;
         room = std::min(LargestRoom, std::max(2 * room, textLength + 1))) {
        text = QByteArray(room, '\0');
        status =
            SQLGetDiagRec(handleType, handle, number, state, &nativeError,
                          reinterpret_cast<SQLCHAR*>(text.data()), SQLSMALLINT(room), &textLength);
        if (!SQL_SUCCEEDED(status))
            return false;
        // A message that did not fit comes cut, told with its whole length or (psqlODBC) with
        // the length cut: asked again with more room until it fits.
        if (textLength < room - 1 || room == LargestRoom)
            break;
    }
    // `text` is as long as the room, zeros included; the conversion stops at the first zero.
    record = {odbc::fromAnsi(state, sizeof state), nativeError,
              odbc::fromAnsi(reinterpret_cast<const SQLCHAR*>(text.constData()), text.size())};
    return true;
}

std::vector<TODBCDiagnostic> readRecords(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<TODBCDiagnostic> records;
    SQLRETURN status = SQL_NO_DATA;
    for (SQLSMALLINT number = 1;; ++number) {
        TODBCDiagnostic record;
        if (!readRecord(handleType, handle, number, record, status))
            break;
        records.push_back(std::move(record));
    }
    // SQL_NO_DATA is the normal end of the list. If reading stops for another reason, the
    // placeholder goes after the records already read, so the first one still gives the message.
    if (records.empty() || status != SQL_NO_DATA)
        records.push_back({QString(), 0, QStringLiteral("Unable to Retrieve ODBC Error")});
    return records;
}

TODBCDiagnostic recordForReturnCode(SQLRETURN returnCode) {
    switch (returnCode) {
    case SQL_INVALID_HANDLE:
        return {QString(), 0, QStringLiteral("Invalid ODBC Handle")};
    case SQL_NO_DATA:
        return {QString(), 0, QStringLiteral("No Data Found")};
    default:
        return {QString(), 0, QStringLiteral("ODBC Return Code %1").arg(returnCode)};
    }
}

} // namespace

// The base class is built before the members, so the message is taken from `records` before they
// are moved away.
EODBC::EODBC(SQLRETURN returnCode, std::vector<TODBCDiagnostic> records)
    : EDatabaseError(firstMessage(records)), FReturnCode(returnCode), FRecords(std::move(records)) {
}

EODBC::EODBC(const std::string& message, SQLRETURN returnCode, std::vector<TODBCDiagnostic> records)
    : EDatabaseError(message), FReturnCode(returnCode), FRecords(std::move(records)) {}

// Only what() gains the note; the records are copied unchanged, so Message() still gives the first
// record's text.
EODBC EODBC::WithNote(const QString& note) const {
    EODBC noted(std::string(what()) + "\n\n" + note.toStdString(), FReturnCode, FRecords);
    // The constructor sets none of these, so a new flag has to be copied here and in
    // AsConnectionLost. The copy shares the FWhenHandled action, which therefore waits until both
    // errors are gone.
    noted.FWhenHandled = FWhenHandled;
    noted.FConnectionLost = FConnectionLost;
    noted.FWriteLeftRunning = FWriteLeftRunning;
    noted.FCancelled = FCancelled;
    return noted;
}

EODBC EODBC::AsConnectionLost() const {
    std::vector<TODBCDiagnostic> records = FRecords;
    // One record with a SQLSTATE is enough to keep the driver's own account as it is.
    const bool told =
        std::any_of(records.begin(), records.end(),
                    [](const TODBCDiagnostic& record) { return !record.SqlState.isEmpty(); });
    if (!told)
        records.insert(records.begin(),
                       {QStringLiteral("08S01"), 0,
                        QStringLiteral("The connection to the database was lost")});
    EODBC lost(firstMessage(records), FReturnCode, std::move(records));
    lost.FWhenHandled = FWhenHandled;
    lost.FConnectionLost = true;
    lost.FWriteLeftRunning = FWriteLeftRunning;
    lost.FCancelled = FCancelled;
    return lost;
}

EODBC EODBC::FromHandle(SQLRETURN returnCode, SQLSMALLINT handleType, SQLHANDLE handle) {
    // Other codes, such as SQL_INVALID_HANDLE, are described by the code alone and the handle is
    // not asked.
    if (returnCode == SQL_ERROR)
        return EODBC(returnCode, readRecords(handleType, handle));
    return EODBC(returnCode, {recordForReturnCode(returnCode)});
}

QString EODBC::Message() const {
    return FRecords.empty() ? QString() : FRecords.front().Message;
}

bool EODBC::IsConnectionFailure() const {
    // Set where the driver called the connection dead although its records may carry a SQLSTATE
    // outside class 08.
    if (FConnectionLost)
        return true;
    for (const auto& record : FRecords)
        if (record.SqlState.startsWith(QLatin1String("08")))
            return true;
    return false;
}
