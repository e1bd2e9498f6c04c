#pragma once

#include "EODBC.h"

#include <QString>
#include <QStringList>

#include <exception>

namespace bench {

/// An error for the report: every diagnostic record, with its SQLSTATE, for a failed ODBC call.
inline QString errorText(const std::exception& error) {
    const auto* odbcError = dynamic_cast<const EODBC*>(&error);
    if (odbcError == nullptr)
        return QString::fromLocal8Bit(error.what());
    QStringList records;
    for (const auto& record : odbcError->Records())
        records.append(record.SqlState.isEmpty()
                           ? record.Message
                           : QStringLiteral("[%1] %2").arg(record.SqlState, record.Message));
    return records.join(QStringLiteral("; "));
}

} // namespace bench
