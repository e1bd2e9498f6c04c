// ozm_bench_textpage: how long the value viewer's text page takes to show a long text, against
// the plain read-only QPlainTextEdit it was. Every page on every case runs in a process of its
// own, given up after --limit seconds (the editor took minutes on a long line).
#include "PageTiming.h"
#include "TextCase.h"

#include <QApplication>
#include <QProcess>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

constexpr char ResultPrefix[] = "OZM-TEXTPAGE-RESULT ";

const char* const Usage =
    "usage: ozm_bench_textpage [--case KEY,...] [--page before,now] [--repeat N] "
    "[--limit SECONDS]\n"
    "  cases: 50mb-lines, 50mb-one-line, 1mib-one-line, 4mib-one-line (all by default)\n"
    "  --repeat  pages made and timed a process, the fastest counts (3)\n"
    "  --limit   seconds a process may take before it is given up (120)\n";

/// The command line, for the parent run and for a child process alike.
struct Arguments {
    QStringList Cases;
    QStringList Pages = bench::pageKeys();
    int Repeat = 3;
    int LimitSeconds = 120;
    bool Child = false;

    static Arguments Parse(const QStringList& arguments) {
        Arguments parsed;
        for (const bench::TextCase& textCase : bench::textCases())
            parsed.Cases << textCase.Key;
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            const QString& name = arguments[i];
            if (name == QLatin1String("--help")) {
                std::fputs(Usage, stdout);
                std::exit(0);
            }
            if (name == QLatin1String("--child")) {
                parsed.Child = true;
                continue;
            }
            if (i + 1 >= arguments.size())
                throw std::invalid_argument("missing value after " + name.toStdString());
            const QString value = arguments[++i];
            bool number = true;
            if (name == QLatin1String("--case"))
                parsed.Cases = value.split(QLatin1Char(','));
            else if (name == QLatin1String("--page"))
                parsed.Pages = value.split(QLatin1Char(','));
            else if (name == QLatin1String("--repeat"))
                parsed.Repeat = value.toInt(&number);
            else if (name == QLatin1String("--limit"))
                parsed.LimitSeconds = value.toInt(&number);
            else
                throw std::invalid_argument("unknown option " + name.toStdString());
            if (!number || parsed.Repeat < 1 || parsed.LimitSeconds < 1)
                throw std::invalid_argument("bad value of " + name.toStdString());
        }
        for (const QString& key : parsed.Cases)
            (void)bench::textCase(key);
        return parsed;
    }
};

/// Measures one page on one case and prints the result line.
int runChild(const Arguments& arguments) {
    if (arguments.Cases.size() != 1 || arguments.Pages.size() != 1)
        throw std::invalid_argument("a child measures one case and one page");
    const bench::PageTimes times = bench::timePage(
        arguments.Pages.first(), bench::textCase(arguments.Cases.first()), arguments.Repeat);
    std::printf("%s%.3f %.3f %.3f\n", ResultPrefix, times.ShowMs, times.EndMs, times.CopyMs);
    return 0;
}

/// What a child process measured; none where it failed or was given up, with why.
std::optional<bench::PageTimes> measureInChild(const Arguments& arguments, const QString& key,
                                               const QString& page, QString& failure) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QApplication::applicationFilePath(),
                {QStringLiteral("--child"), QStringLiteral("--case"), key, QStringLiteral("--page"),
                 page, QStringLiteral("--repeat"), QString::number(arguments.Repeat)});
    if (!child.waitForFinished(arguments.LimitSeconds * 1000)) {
        child.kill();
        child.waitForFinished();
        failure = QStringLiteral("> %1 s").arg(arguments.LimitSeconds);
        return std::nullopt;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith(ResultPrefix))
            continue;
        const QList<QByteArray> figures = line.mid(qstrlen(ResultPrefix)).split(' ');
        if (figures.size() == 3)
            return bench::PageTimes{figures[0].toDouble(), figures[1].toDouble(),
                                    figures[2].toDouble()};
    }
    failure = QStringLiteral("failed");
    return std::nullopt;
}

QString milliseconds(double ms) {
    return ms >= 1000 ? QStringLiteral("%1 s").arg(ms / 1000, 0, 'f', 2)
                      : QStringLiteral("%1 ms").arg(ms, 0, 'f', ms < 10 ? 2 : 1);
}

/// Against the baseline, with two significant digits where it is far below.
QString ratioText(double ratio) {
    return QString::number(ratio, ratio >= 0.1 ? 'f' : 'g', 2) + QLatin1Char('x');
}

/// Every page on every case, a process each; the report as a Markdown table on standard output.
int runParent(const Arguments& arguments) {
    std::printf("| case | page | shown | ratio | End | copy all |\n");
    std::printf("| ---- | ---- | ----: | ----: | ---: | -------: |\n");
    for (const QString& key : arguments.Cases) {
        std::optional<bench::PageTimes> baseline;
        for (const QString& page : arguments.Pages) {
            std::fprintf(stderr, "==> %s, %s\n", qPrintable(key), qPrintable(page));
            QString failure;
            const std::optional<bench::PageTimes> times =
                measureInChild(arguments, key, page, failure);
            if (page == bench::pageKeys().first())
                baseline = times;
            const QString ratio = times && baseline ? ratioText(times->ShowMs / baseline->ShowMs)
                                                    : QStringLiteral("-");
            std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(bench::textCase(key).Title),
                        qPrintable(bench::pageTitle(page)),
                        qPrintable(times ? milliseconds(times->ShowMs) : failure),
                        qPrintable(ratio), qPrintable(times ? milliseconds(times->EndMs) : failure),
                        qPrintable(times ? milliseconds(times->CopyMs) : failure));
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // The pages show on no display, in the fonts the viewer gets; the parent only starts the
    // children and reports.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        const Arguments arguments = Arguments::Parse(QApplication::arguments());
        return arguments.Child ? runChild(arguments) : runParent(arguments);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "ozm_bench_textpage: %s\n%s", error.what(), Usage);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ozm_bench_textpage: %s\n", error.what());
        return 1;
    }
}
