#pragma once

#include <QString>
#include <QStringList>

namespace bench {

/// The command line, for the parent run and for a child process alike.
struct Options {
    qint64 Rows = 1000000;
    int Repeat = 3;     ///< repetitions of open and the jump to the last row after it
    int WalkRepeat = 1; ///< repetitions of the walk over all rows; 0 leaves it out
    /// Child processes per contender, taken in turn with the others', so that a slow spell of
    /// a shared machine falls on every contender alike.
    int Rounds = 1;
    int FirstRows = 40; ///< the grid's first page
    bool Markdown = false;
    QStringList Contenders;                 ///< keys; empty for all
    QStringList Targets;                    ///< keys; empty for all
    QString View = QStringLiteral("table"); ///< the TableView read
    QString DataDir;                        ///< where the SQLite databases are kept between runs
    /// A command each child runs under (valgrind's callgrind, say), split at blanks; empty for
    /// none.
    QStringList ChildWrapper;

    bool Child = false; ///< this process measures one contender on one target
    QString ChildContender;
    QString ChildTarget;

    /// Raises std::invalid_argument with the usage for a bad command line; help and a list of
    /// the keys go to standard output and end the program.
    static Options Parse(const QStringList& arguments);
    /// The arguments of the child process that measures a contender on a target.
    QStringList ChildArguments(const QString& contender, const QString& target) const;
};

/// A short open repeats besides its repetitions, until they have run this long, at most this
/// often a process: the fastest of a few opens of a fraction of a millisecond is chance.
constexpr int ShortOpenSeconds = 1;
constexpr int ShortOpenMostRepetitions = 200;

/// The configuration keys, in report order.
QStringList targetKeys();

} // namespace bench
