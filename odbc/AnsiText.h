#pragma once

#include <QByteArray>
#include <QString>

#include <sql.h>

namespace odbc {

// The ANSI entry points take 8-bit text in the locale's code page.
inline QByteArray toAnsi(const QString& text) {
    return text.toLocal8Bit();
}

/// Text of a zero-terminated buffer, never reading past its size.
inline QString fromAnsi(const SQLCHAR* buffer, qsizetype size) {
    const auto* chars = reinterpret_cast<const char*>(buffer);
    return QString::fromLocal8Bit(chars, qstrnlen(chars, static_cast<size_t>(size)));
}

inline SQLCHAR* sqlText(QByteArray& bytes) {
    return reinterpret_cast<SQLCHAR*>(bytes.data());
}

} // namespace odbc
