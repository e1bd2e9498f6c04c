/*
 * Turns the command line into an Options value for parent and child alike, and turns such a value
 * back into the arguments of a child. Parse declares the options, lets help and the list print and
 * exit before a value is checked, then takes numbers through number and keys through checkedKeys.
 * Both helpers throw std::invalid_argument, so a bad value ends parsing before an Options is
 * returned. A child runs the same Parse on what ChildArguments wrote, so the option names and the
 * order of the positional words must agree between the two.
 */
#include "Options.h"

#include "Contender.h"
#include "TableView.h"

#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

// Text, an empty value and a number too large for 64 bits all leave ok false and end in the same
// exception as a value below least. Default values are strings and pass through here too.
qint64 number(const QCommandLineParser& parser, const QCommandLineOption& option, qint64 least) {
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    if (!ok || value < least)
        throw std::invalid_argument(QStringLiteral("--%1 wants a whole number of at least %2")
                                        .arg(option.names().constFirst())
                                        .arg(least)
                                        .toStdString());
    return value;
}

// Flattens both ways of giving several keys: "--config sqlite,psql --config psql-declare" yields
// three keys in that order. Empty parts are dropped, so "sqlite,,psql" yields two; duplicates stay
// in the list. The first unknown key throws, with the known ones in the message.
QStringList checkedKeys(const QStringList& given, const QStringList& known, const char* what) {
    QStringList keys;
    for (const QString& item : given)
        keys += item.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& key : std::as_const(keys))
        if (!known.contains(key))
            throw std::invalid_argument(QStringLiteral("unknown %1 \"%2\"; known: %3")
                                            .arg(QLatin1String(what), key, known.join(", "))
                                            .toStdString());
    return keys;
}

// Built anew on each call, so it reflects the contenders registered by then.
QStringList contenderKeys() {
    QStringList keys;
    for (const auto& entry : bench::contenders())
        keys.append(entry.Key);
    return keys;
}

} // namespace

// Targets::Prepare takes every key but "sqlite" for a PostgreSQL configuration, so a key added
// here for another database needs a branch there.
QStringList targetKeys() {
    return {QStringLiteral("sqlite"), QStringLiteral("psql"), QStringLiteral("psql-declare")};
}

Options Options::Parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Reads a table of many rows through every contender (plain ODBC, Qt's SQL classes), side "
        "by side, each in a child process of its own, and prints a report.");
    // This only declares the option; since parse is called and not process, the help text is
    // printed further down by hand.
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), "Rows in the table (default 1000000).",
                                  QStringLiteral("count"), QStringLiteral("1000000"));
    const QCommandLineOption repeat(
        QStringLiteral("repeat"),
        QStringLiteral("Repetitions of open and the jump to the last row after it; a short open "
                       "repeats besides, until it has run for %1 s (at most %2 times). The "
                       "fastest counts (default 3).")
            .arg(ShortOpenSeconds)
            .arg(ShortOpenMostRepetitions),
        QStringLiteral("count"), QStringLiteral("3"));
    const QCommandLineOption walkRepeat(
        QStringLiteral("walk-repeat"),
        "Repetitions of the walk over all rows (default 1; 0 leaves the walk out).",
        QStringLiteral("count"), QStringLiteral("1"));
    const QCommandLineOption rounds(
        QStringLiteral("rounds"),
        "Rounds: each runs every contender once, in turn; the times of all rounds pool "
        "(default 1).",
        QStringLiteral("count"), QStringLiteral("1"));
    const QCommandLineOption markdown(QStringLiteral("markdown"),
                                      "Print the report as Markdown tables.");
    const QCommandLineOption contender(QStringLiteral("contender"),
                                       "Only these contenders (repeatable, or comma-separated).",
                                       QStringLiteral("key"));
    const QCommandLineOption config(QStringLiteral("config"),
                                    "Only these configurations (repeatable, or comma-separated).",
                                    QStringLiteral("key"));
    const QCommandLineOption view(
        QStringLiteral("view"),
        QStringLiteral("What of the table is read: %1 (default table). A view other than the "
                       "table is read by the contenders that take one: plain ODBC and our data "
                       "set.")
            .arg(TableView::Keys().join(QStringLiteral(", "))),
        QStringLiteral("key"), QStringLiteral("table"));
    // The default comes from a macro that must expand to a string literal, because QStringLiteral
    // builds the string at compile time.
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     "Where the SQLite databases are kept between runs.",
                                     QStringLiteral("folder"), QStringLiteral(OZM_BENCH_DATA_DIR));
    const QCommandLineOption childWrapper(
        QStringLiteral("child-wrapper"),
        "Run each child under this command, split at blanks (for counting instructions: "
        "\"valgrind --tool=callgrind --toggle-collect=*WalkAll*\"); its times then count for "
        "nothing.",
        QStringLiteral("command"));
    const QCommandLineOption list(QStringLiteral("list"),
                                  "List the contenders and configurations and stop.");
    const QCommandLineOption child(QStringLiteral("child"),
                                   "Measure one contender on one configuration (used by the "
                                   "benchmark itself; the configuration comes on standard input).");
    parser.addOptions({rows, repeat, walkRepeat, rounds, markdown, contender, config, view, dataDir,
                       childWrapper, list, child});
    parser.addPositionalArgument(QStringLiteral("contender config"),
                                 QStringLiteral("With --child: what to measure."));

    // Unlike process, parse does not print and exit on an error; it returns false, which lets the
    // caller handle a bad command line as an exception.
    if (!parser.parse(arguments))
        throw std::invalid_argument(parser.errorText().toStdString());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        std::exit(0);
    }
    // Comes before the values are read, so "--list --rows x" still lists. A contender is created
    // just to ask for its name.
    if (parser.isSet(list)) {
        for (const auto& entry : bench::contenders())
            std::printf("contender %s: %s\n", qPrintable(entry.Key),
                        qPrintable(entry.Create()->Name()));
        for (const QString& key : targetKeys())
            std::printf("config %s\n", qPrintable(key));
        std::exit(0);
    }

    Options options;
    options.Rows = number(parser, rows, 1);
    // The limit itself is allowed: 100000000 passes, 100000001 throws.
    if (options.Rows > 100000000)
        throw std::invalid_argument("--rows is limited to 100000000");
    options.Repeat = int(number(parser, repeat, 1));
    // The one count that may be 0, which stands for leaving out the walk.
    options.WalkRepeat = int(number(parser, walkRepeat, 0));
    options.Rounds = int(number(parser, rounds, 1));
    options.Markdown = parser.isSet(markdown);
    // An option that was not given has no values, so the list stays empty, which the parent run
    // reads as all contenders; the same holds for the configurations below.
    options.Contenders = checkedKeys(parser.values(contender), contenderKeys(), "contender");
    options.Targets = checkedKeys(parser.values(config), targetKeys(), "config");
    // Of several views separated by commas only the first is kept.
    options.View = checkedKeys({parser.value(view)}, TableView::Keys(), "view").value(0);
    options.DataDir = parser.value(dataDir);
    // There is no quoting: "valgrind --tool=callgrind" becomes two items, and an argument with a
    // blank inside cannot be passed. Without the option the list is empty and the child is started
    // directly.
    options.ChildWrapper = parser.value(childWrapper).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    options.Child = parser.isSet(child);
    const QStringList positional = parser.positionalArguments();
    if (options.Child) {
        if (positional.size() != 2)
            throw std::invalid_argument("--child wants a contender and a configuration");
        // The same check as for --contender and --config, so an unknown key stops the child here,
        // before it measures.
        options.ChildContender = checkedKeys({positional[0]}, contenderKeys(), "contender")[0];
        options.ChildTarget = checkedKeys({positional[1]}, targetKeys(), "config")[0];
    } else if (!positional.isEmpty()) {
        // Catches a blank used for a comma: in "--config sqlite psql" the word psql is positional
        // and would otherwise be dropped without a word.
        throw std::invalid_argument("unexpected argument " + positional[0].toStdString());
    }
    return options;
}

// Passes on just what shapes the measurement; rounds, wrapper and data folder stay with the
// parent. The contender must come before the target, as Parse reads the positional words in that
// order. The program's name is left out, since starting the process supplies the first argument
// that the parser skips.
QStringList Options::ChildArguments(const QString& contender, const QString& target) const {
    return {QStringLiteral("--child"),
            contender,
            target,
            QStringLiteral("--rows"),
            QString::number(Rows),
            QStringLiteral("--repeat"),
            QString::number(Repeat),
            QStringLiteral("--walk-repeat"),
            QString::number(WalkRepeat),
            QStringLiteral("--view"),
            View};
}

} // namespace bench
