#pragma once

#include <QStringList>

namespace bench {

struct TextCase;

/// What one page took on one case, the fastest of its repetitions, in milliseconds: from the
/// value in its spool to the text page painted, to its end painted (End, which scrolls a
/// read-only page to the end), and a copy of all of it (Ctrl+A, Ctrl+C).
struct PageTimes {
    double ShowMs = 0;
    double EndMs = 0;
    double CopyMs = 0;
};

/// The pages timed, in report order: "before", the plain read-only editor the text page was,
/// and "now", the viewer's text page.
QStringList pageKeys();
QString pageTitle(const QString& key);

/// Times the page of `key` on `textCase`, `repeat` times, each time on a page of its own.
PageTimes timePage(const QString& key, const TextCase& textCase, int repeat);

} // namespace bench
