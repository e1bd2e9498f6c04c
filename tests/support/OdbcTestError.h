#pragma once

#include <QString>

#include <stdexcept>

namespace testsupport {

/// A failed ODBC call in test code, with the SQLSTATE of its first diagnostic record.
class OdbcTestError : public std::runtime_error {
public:
    OdbcTestError(const QString& message, const QString& sqlState)
        : std::runtime_error(message.toStdString()), FSqlState(sqlState) {}

    /// Empty when the failing handle had no diagnostic record (MDB Tools leaves none).
    const QString& sqlState() const { return FSqlState; }

private:
    QString FSqlState;
};

} // namespace testsupport
