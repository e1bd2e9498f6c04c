#pragma once

#include "TRowSource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <stdexcept>

class QIODevice;

/// Writing the rows failed: the device took no more (a full disk, a closed pipe).
class EWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Writes rows in one file format to a device (a file, the clipboard's buffer) as they come:
/// nothing of the rows is kept but what a long value's piece holds. Begin, a WriteRow for each
/// row of the source, End.
class TFormatWriter {
public:
    explicit TFormatWriter(QIODevice& out) : FOut(out) {}
    virtual ~TFormatWriter() = default;
    TFormatWriter(const TFormatWriter&) = delete;
    TFormatWriter& operator=(const TFormatWriter&) = delete;

    /// Before the first row: the columns, and the header where the format has one.
    virtual void Begin(const QList<TExportColumn>& columns) = 0;
    /// The source's current row.
    virtual void WriteRow(TRowSource& source) = 0;
    /// After the last row.
    virtual void End() = 0;

protected:
    /// Writes bytes to the device; raises EWriteError when it takes them not all.
    void Write(QByteArrayView bytes);
    void Write(char byte) { Write(QByteArrayView(&byte, 1)); }

private:
    QIODevice& FOut;
};

/// Writes every row of `source` with `writer`, Begin to End; `progress` hears the rows written
/// after each (false from it stops, and End is not written). The rows written.
qint64 writeRows(TRowSource& source, TFormatWriter& writer,
                 const std::function<bool(qint64 rows)>& progress = {});

namespace exportformat {

/// A value that is not long (nor bytes) as the grid shows it, but text whole and a decimal
/// exactly as the data set gives it: digits with a dot, ISO dates and times, True and False.
QString plainText(const QVariant& value, TFieldType type);

} // namespace exportformat
