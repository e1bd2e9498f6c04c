#include "ChildRun.h"

#include "ChildResult.h"
#include "Contender.h"
#include "ErrorText.h"
#include "ProcessMemory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

template <typename Step> double millisecondsOf(Step&& step, Checksum& read) {
    const auto start = std::chrono::steady_clock::now();
    read = step();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

/// More repetitions of a short step (see shortOpenSeconds).
class ShortStepRepetitions {
public:
    /// Whether to run one more repetition.
    bool next() {
        if (done_ < shortOpenMostRepetitions &&
            Clock::now() - start_ < std::chrono::seconds(shortOpenSeconds)) {
            ++done_;
            return true;
        }
        return false;
    }

private:
    using Clock = std::chrono::steady_clock;

    int done_ = 0;
    Clock::time_point start_ = Clock::now();
};

void expectRows(const Checksum& read, quint64 expected, const char* step) {
    if (read.rows() != expected)
        throw std::runtime_error(QStringLiteral("%1 read %2 rows instead of %3")
                                     .arg(QLatin1String(step))
                                     .arg(read.rows())
                                     .arg(expected)
                                     .toStdString());
}

/// Every repetition of a step must read the same.
void expectSame(std::optional<Checksum>& first, const Checksum& read, const char* step) {
    if (!first)
        first = read;
    else if (first->total() != read.total())
        throw std::runtime_error(std::string(step) + " read other values in a repetition");
}

void measure(const Options& options, Contender& contender, ChildResult& result) {
    const quint64 firstRows = quint64(std::min<qint64>(options.firstRows, options.rows));
    const quint64 allRows = quint64(options.rows);
    Checksum read;

    // The walk first, so that the memory after open and after the walk are those of one clean
    // open, before other repetitions leave anything behind.
    std::optional<Checksum> walked;
    for (int repetition = 0; repetition < options.walkRepeat; ++repetition) {
        expectRows(contender.openFirstRows(options.firstRows), firstRows, "open");
        if (repetition == 0)
            result.openKib = ProcessMemory::now().residentKib;
        result.walkMs.append(millisecondsOf([&] { return contender.walkAll(); }, read));
        if (repetition == 0)
            result.walkKib = ProcessMemory::now().residentKib;
        expectRows(read, allRows, "the walk");
        expectSame(walked, read, "the walk");
        contender.close();
    }

    std::optional<Checksum> opened;
    auto open = [&] {
        result.openMs.append(
            millisecondsOf([&] { return contender.openFirstRows(options.firstRows); }, read));
        if (result.openKib == 0)
            result.openKib = ProcessMemory::now().residentKib;
        expectRows(read, firstRows, "open");
        expectSame(opened, read, "open");
    };

    // Each jump to the last row right after an open, as a user makes it, and that open measured
    // too: a table that takes a second to open gives as many of each as the time allows.
    std::optional<Checksum> last;
    for (int repetition = 0; repetition < options.repeat; ++repetition) {
        open();
        result.lastMs.append(millisecondsOf([&] { return contender.goToLast(); }, read));
        expectRows(read, firstRows, "the jump to the last row");
        expectSame(last, read, "the jump to the last row");
        if (walked && walked->lastRow() != read.firstRow())
            throw std::runtime_error("the jump to the last row read another row than the walk "
                                     "ended on");
        contender.close();
    }

    // A short open repeats on its own besides.
    for (ShortStepRepetitions repetition; repetition.next();) {
        open();
        contender.close();
    }
}

} // namespace

int runChild(const Options& options) {
    ChildResult result;
    result.contender = options.childContender;
    result.target = options.childTarget;
    try {
        std::string line;
        std::getline(std::cin, line);
        const Target target = Target::fromJson(QByteArray::fromStdString(line));
        const ContenderEntry* entry = findContender(options.childContender);
        if (entry == nullptr)
            throw std::invalid_argument("no such contender");
        auto contender = entry->create();
        result.name = contender->name();
        result.startKib = ProcessMemory::now().residentKib;
        contender->connect(target);
        measure(options, *contender, result);
        result.notes = contender->notes();
        // The kernel updates the peak lazily; it cannot be below what was seen.
        result.peakKib = std::max({ProcessMemory::now().peakKib, result.openKib, result.walkKib});
    } catch (const std::exception& error) {
        result.error = errorText(error);
    }
    std::printf("%s%s\n", resultPrefix, result.toJson().constData());
    std::fflush(stdout);
    return result.failed() ? 1 : 0;
}

} // namespace bench
