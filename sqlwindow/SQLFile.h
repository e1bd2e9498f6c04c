#pragma once

#include <QString>

#include <stdexcept>

/// A SQL file that cannot be loaded into the memo.
class ESQLFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The memo's capacity for loaded text: 16 MiB of file bytes (up to the first NUL). Real
/// scripts, data dumps included, stay well below it, and the memo still lays out that much
/// text in about a second.
inline constexpr qsizetype MemoCapacity = 16 * 1024 * 1024;

/// The file the open dialog means by `path`, to which it added its default extension "SQL" when
/// the name was typed without one: where no such file exists, an existing file of the same name
/// whose extension is "sql" in any other case ("script.sql"). Otherwise `path` as it is.
QString resolveSqlFile(const QString& path);

/// The text of a SQL file as the memo shows it: its bytes in the locale's encoding (bytes that
/// are not valid there become replacement characters), up to the first NUL byte, with each line
/// end (CR LF, LF or CR) as "\n". Throws ESQLFileError "Cannot open file " and the full path for
/// anything but a readable regular file, and "Text exceeds memo capacity" for more than
/// `capacity` bytes of text.
QString readSqlFile(const QString& path, qsizetype capacity = MemoCapacity);
