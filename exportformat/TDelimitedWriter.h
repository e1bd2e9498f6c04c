#pragma once

#include "TFormatWriter.h"

/// CSV (RFC 4180: fields between commas, CR LF after each line) or tab-separated text, in
/// UTF-8, under a line of the column names. A field that holds the separator, a quote, CR or LF
/// goes between quotes with its quotes doubled; empty text is "" to tell it from NULL, an empty
/// field. Bytes are written as hex digits. A long text is looked at for its first 64 KiB: one
/// that ends within them is quoted only where it needs it, a longer one always.
class TDelimitedWriter : public TFormatWriter {
public:
    static constexpr char Comma = ',';
    static constexpr char Tab = '\t';
    /// Bytes of a long text that decide whether it needs quotes; a longer one has them.
    static constexpr qsizetype LookAhead = 64 * 1024;

    TDelimitedWriter(QIODevice& out, char separator) : TFormatWriter(out), FSeparator(separator) {}

    void Begin(const QList<TExportColumn>& columns) override;
    void WriteRow(TRowSource& source) override;
    void End() override {}

private:
    /// A field's text, between quotes where it needs them.
    void WriteField(QByteArrayView text);
    /// Text with each quote doubled, the quotes around it not included.
    void WriteDoubled(QByteArrayView text);
    bool NeedsQuotes(QByteArrayView text) const;
    void WriteLongText(TRowSource& source, int column);
    void WriteLongBytes(TRowSource& source, int column);

    char FSeparator;
    QList<TExportColumn> FColumns;
};
