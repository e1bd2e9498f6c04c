#include "ChildRun.h"

#include "BenchTable.h"
#include "ChildResult.h"
#include "Contender.h"
#include "ErrorText.h"
#include "ProcessMemory.h"
#include "TableView.h"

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
    bool Next() {
        if (FDone < ShortOpenMostRepetitions &&
            Clock::now() - FStart < std::chrono::seconds(ShortOpenSeconds)) {
            ++FDone;
            return true;
        }
        return false;
    }

private:
    using Clock = std::chrono::steady_clock;

    int FDone = 0;
    Clock::time_point FStart = Clock::now();
};

void expectRows(const Checksum& read, quint64 expected, const char* step) {
    if (read.Rows() != expected)
        throw std::runtime_error(QStringLiteral("%1 read %2 rows instead of %3")
                                     .arg(QLatin1String(step))
                                     .arg(read.Rows())
                                     .arg(expected)
                                     .toStdString());
}

/// Every repetition of a step must read the same.
void expectSame(std::optional<Checksum>& first, const Checksum& read, const char* step) {
    if (!first)
        first = read;
    else if (first->Total() != read.Total())
        throw std::runtime_error(std::string(step) + " read other values in a repetition");
}

/// The find bar's search from the first row to the last, each after an open of its own.
void measureFind(const Options& options, Contender& contender, ChildResult& result) {
    Checksum read;
    std::optional<Checksum> found;
    for (int repetition = 0; repetition < options.WalkRepeat; ++repetition) {
        contender.OpenFirstRows(options.FirstRows);
        if (repetition == 0)
            result.OpenKib = ProcessMemory::Now().ResidentKib;
        result.WalkMs.append(millisecondsOf([&] { return contender.FindLast(); }, read));
        if (repetition == 0)
            result.WalkKib = ProcessMemory::Now().ResidentKib;
        expectRows(read, 1, "the find");
        expectSame(found, read, "the find");
        contender.Close();
    }
}

void measure(const Options& options, const Target& target, Contender& contender,
             ChildResult& result) {
    const TableView view = TableView::Of(options.View, options.Rows);
    if (view.Finds) {
        measureFind(options, contender, result);
        return;
    }
    // A filtered view's rows, as the database itself counts them.
    const qint64 rows = view.FilterField.isEmpty()
                            ? options.Rows
                            : queryNumber(target, view.CountText(target.Table));
    const quint64 firstRows = quint64(std::min<qint64>(options.FirstRows, rows));
    const quint64 allRows = quint64(rows);
    Checksum read;

    // The walk first, so that the memory after open and after the walk are those of one clean
    // open, before other repetitions leave anything behind.
    std::optional<Checksum> walked;
    const int walks = contender.Walks() ? options.WalkRepeat : 0;
    for (int repetition = 0; repetition < walks; ++repetition) {
        expectRows(contender.OpenFirstRows(options.FirstRows), firstRows, "open");
        if (repetition == 0)
            result.OpenKib = ProcessMemory::Now().ResidentKib;
        result.WalkMs.append(millisecondsOf([&] { return contender.WalkAll(); }, read));
        if (repetition == 0)
            result.WalkKib = ProcessMemory::Now().ResidentKib;
        expectRows(read, allRows, "the walk");
        expectSame(walked, read, "the walk");
        contender.Close();
    }
    // One that does not walk opens once untimed instead, as the walk's open is for the others.
    if (!contender.Walks()) {
        contender.OpenFirstRows(options.FirstRows);
        contender.Close();
    }

    std::optional<Checksum> opened;
    auto open = [&] {
        result.OpenMs.append(
            millisecondsOf([&] { return contender.OpenFirstRows(options.FirstRows); }, read));
        if (result.OpenKib == 0)
            result.OpenKib = ProcessMemory::Now().ResidentKib;
        expectRows(read, firstRows, "open");
        expectSame(opened, read, "open");
    };

    // Each jump to the last row right after an open, as a user makes it, and that open measured
    // too: a table that takes a second to open gives as many of each as the time allows.
    std::optional<Checksum> last;
    for (int repetition = 0; repetition < options.Repeat; ++repetition) {
        open();
        result.LastMs.append(millisecondsOf([&] { return contender.GoToLast(); }, read));
        expectRows(read, firstRows, "the jump to the last row");
        expectSame(last, read, "the jump to the last row");
        if (walked && walked->LastRow() != read.FirstRow())
            throw std::runtime_error("the jump to the last row read another row than the walk "
                                     "ended on");
        contender.Close();
    }

    // A short open repeats on its own besides.
    for (ShortStepRepetitions repetition; repetition.Next();) {
        open();
        contender.Close();
    }
}

} // namespace

int runChild(const Options& options) {
    ChildResult result;
    result.Contender = options.ChildContender;
    result.Target = options.ChildTarget;
    try {
        std::string line;
        std::getline(std::cin, line);
        const Target target = Target::FromJson(QByteArray::fromStdString(line));
        const ContenderEntry* entry = findContender(options.ChildContender);
        if (entry == nullptr)
            throw std::invalid_argument("no such contender");
        auto contender = entry->Create();
        result.Name = contender->Name();
        result.StartKib = ProcessMemory::Now().ResidentKib;
        contender->Connect(target);
        measure(options, target, *contender, result);
        result.Notes = contender->Notes();
        // The kernel updates the peak lazily; it cannot be below what was seen.
        result.PeakKib = std::max({ProcessMemory::Now().PeakKib, result.OpenKib, result.WalkKib});
    } catch (const std::exception& error) {
        result.Error = errorText(error);
    }
    std::printf("%s%s\n", ResultPrefix, result.ToJson().constData());
    std::fflush(stdout);
    return result.Failed() ? 1 : 0;
}

} // namespace bench
