#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace bench {

/// What a child process measured for one contender on one target; it travels to the parent as
/// one line of JSON after resultPrefix on the child's standard output.
struct ChildResult {
    QString contender; ///< key
    QString name;
    QString target; ///< key
    QString error;  ///< why it failed; empty when it ran through
    QString notes;
    QList<double> openMs; ///< open and the first rows, one a repetition
    QList<double> lastMs; ///< to the last row after open
    QList<double> walkMs; ///< every row from the first
    qint64 startKib = 0;  ///< resident before connecting
    qint64 openKib = 0;   ///< resident after the first open
    qint64 walkKib = 0;   ///< resident after walking, before closing
    qint64 peakKib = 0;   ///< the child's peak resident size

    bool failed() const { return !error.isEmpty(); }
    /// Takes in another round of the same contender: its times join these, memory keeps the
    /// larger figures, and a failure stays.
    void merge(const ChildResult& round);

    QByteArray toJson() const;
    static ChildResult fromJson(const QByteArray& json);
};

inline constexpr char resultPrefix[] = "OZM-BENCH-RESULT ";

} // namespace bench
