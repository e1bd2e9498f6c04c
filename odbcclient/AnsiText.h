#pragma once

#include <QByteArray>
#include <QString>

#include <sql.h>

namespace odbc {

// The ANSI entry points take 8-bit text in the locale's code page. Qt takes that code page as
// UTF-8 on every Unix, so the direct UTF-8 conversion gives the same text: about half the time
// of the general one, which counts for every value shown.
inline QByteArray toAnsi(const QString& text) {
    return text.toUtf8();
}

inline QString fromAnsi(const char* text, qsizetype length) {
    return QString::fromUtf8(text, length);
}

inline QString fromAnsi(const QByteArray& text) {
    return QString::fromUtf8(text);
}

/// Text of a zero-terminated buffer, never reading past its size.
inline QString fromAnsi(const SQLCHAR* buffer, qsizetype size) {
    const auto* chars = reinterpret_cast<const char*>(buffer);
    return fromAnsi(chars, static_cast<qsizetype>(qstrnlen(chars, static_cast<size_t>(size))));
}

inline SQLCHAR* sqlText(QByteArray& bytes) {
    return reinterpret_cast<SQLCHAR*>(bytes.data());
}

} // namespace odbc
