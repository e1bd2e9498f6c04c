#pragma once

#include <QList>
#include <QString>

class TValueSpool;

namespace bench {

/// A long text value of the benchmark: its size, and whether and how often its lines end.
struct TextCase {
    QString Key;
    QString Title;
    qint64 Bytes = 0;
    /// Characters of a line before its line break, blanks between its words; 0 for one line
    /// of letters and digits without a place to break it (an encoded value kept as text).
    int LineLength = 0;

    /// Writes the value into `spool`, the same bytes on every run.
    void Fill(TValueSpool& spool) const;
};

/// The cases, in report order.
const QList<TextCase>& textCases();
/// The case of `key`; raises std::invalid_argument for an unknown one.
const TextCase& textCase(const QString& key);

} // namespace bench
