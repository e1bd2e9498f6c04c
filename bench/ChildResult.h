#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace bench {

/// What a child process measured for one contender on one target; it travels to the parent as
/// one line of JSON after resultPrefix on the child's standard output.
struct ChildResult {
    QString Contender; ///< key
    QString Name;
    QString Target; ///< key
    QString Error;  ///< why it failed; empty when it ran through
    QString Notes;
    QList<double> OpenMs; ///< open and the first rows, one a repetition
    QList<double> LastMs; ///< to the last row after open
    QList<double> WalkMs; ///< every row from the first
    /// With --steps: each step's times by its name ("next, middle"), in the order first made.
    QList<QPair<QString, QList<double>>> StepMs;
    qint64 StartKib = 0; ///< resident before connecting
    qint64 OpenKib = 0;  ///< resident after the first open
    qint64 WalkKib = 0;  ///< resident after walking, before closing
    qint64 PeakKib = 0;  ///< the child's peak resident size

    /// Adds a time of the step named so.
    void AddStep(const QString& step, double milliseconds);

    bool Failed() const { return !Error.isEmpty(); }
    /// Takes in another round of the same contender: its times join these, memory keeps the
    /// larger figures, and a failure stays.
    void Merge(const ChildResult& round);

    QByteArray ToJson() const;
    static ChildResult FromJson(const QByteArray& json);
};

inline constexpr char ResultPrefix[] = "OZM-BENCH-RESULT ";

} // namespace bench
