#pragma once

#include "Checksum.h"
#include "Target.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace bench {

/// One way of reading the benchmark table. A child process connects once (not timed), then runs
/// open-step-close cycles; each step returns what it read, and the child checks the row counts.
/// A new contender is a file of its own that ends with its ContenderRegistration, plus its line
/// in bench/CMakeLists.txt.
class Contender {
public:
    virtual ~Contender() = default;

    /// How the report names it.
    virtual QString Name() const = 0;
    /// Connects to the target; not timed.
    virtual void Connect(const Target& target) = 0;
    /// Opens the table and reads its first `rows` rows, as a grid shows its first page.
    virtual Checksum OpenFirstRows(int rows) = 0;
    /// After openFirstRows: goes to the last row and reads the screen of rows that ends there
    /// (as many as openFirstRows read), the last row first, as a grid shows the end of a table.
    virtual Checksum GoToLast() = 0;
    /// After openFirstRows: reads every row, from the first forward to the end.
    virtual Checksum WalkAll() = 0;
    /// After openFirstRows, for a view that finds: from the first row on to the one whose name
    /// is the sought one (TableView::SoughtName), which it reads.
    virtual Checksum FindLast();
    /// Whether it walks all rows at all. One that does not (the program's window, measured on
    /// the open and the jump) opens once untimed instead, as the walk's open is for the others.
    virtual bool Walks() const { return true; }
    /// Closes the table and keeps the connection; the next openFirstRows starts afresh.
    virtual void Close() = 0;
    /// How it went about it on the connected target (the cursor it got, what "last" means for
    /// it), for the notes under the report's table; empty for nothing to say.
    virtual QString Notes() const { return {}; }
};

using ContenderFactory = std::function<std::unique_ptr<Contender>()>;

struct ContenderEntry {
    int Order;   ///< place in the report, smallest first
    QString Key; ///< command-line name
    ContenderFactory Create;
    QString Floor; ///< the contender whose times its ratios are taken against
    /// It reads a sorted, filtered or searched view of the table as well (TableView).
    bool TakesViews = false;
};

/// The floor that the report's ratios are taken against, unless a contender names another.
inline constexpr const char* FloorContenderKey = "odbc";

/// Adds a contender when the program starts; a static object at the end of the contender's file:
///     const bench::ContenderRegistration registration(
///         40, "dataset", [] { return std::make_unique<DataSetContender>(); });
class ContenderRegistration {
public:
    /// `floor`: plain ODBC reading the same values as the contender does.
    ContenderRegistration(int order, const char* key, ContenderFactory create,
                          const char* floor = FloorContenderKey, bool takesViews = false);
};

/// Every registered contender, in report order.
const std::vector<ContenderEntry>& contenders();
/// The contender of that key; nullptr when there is none.
const ContenderEntry* findContender(const QString& key);

} // namespace bench
