// The viewer's own data set, with a control's window of rows, as the grid reads it.
#include "Contender.h"

#include "TDataLink.h"
#include "TDataSource.h"
#include "THdbc.h"
#include "TODBCDataSet.h"

#include <QVariant>

namespace bench {

namespace {

// Drives TODBCDataSet through a data source and a data link, as a control would. The link's buffer
// count sets how many rows the data set holds at once, and the record numbers below count within
// that window, not within the table.
class DataSetContender : public Contender {
public:
    /// Every value read as the grid reads it, or only the key: what moving through the rows
    /// costs the data set itself, before any value becomes a Qt value for the screen.
    enum class Values { All, KeyOnly };

    explicit DataSetContender(Values values) : values_(values) {}

    QString name() const override {
        return values_ == Values::All ? QStringLiteral("our data set")
                                      : QStringLiteral("our data set, key only");
    }

    // Wires the chain once: connection to data set, data set to source, source to link. Only the
    // table name is kept for later, since openFirstRows sets it anew for each cycle.
    void connect(const Target& target) override {
        target.applyTo(connection_);
        connection_.Connect();
        dataSet_.SethDbc(&connection_);
        source_.SetDataSet(&dataSet_);
        link_.SetDataSource(&source_);
        table_ = target.table;
    }

    Checksum openFirstRows(int rows) override {
        // The window size has to be known before Open, which fills the window that the loop then
        // reads.
        link_.SetBufferCount(rows);
        dataSet_.SetTable(table_);
        dataSet_.Open();
        Checksum sum;
        for (int record = 0; record < dataSet_.RecordCount(); ++record)
            readRecord(sum, record);
        return sum;
    }

    Checksum goToLast() override {
        Checksum sum;
        dataSet_.Last();
        // Counts down from the active record, which is the last row after Last(): with 39 active
        // it reads 39, 38 and so on to 0, 40 rows in all.
        for (int record = dataSet_.ActiveRecord(); record >= 0; --record)
            readRecord(sum, record);
        return sum;
    }

    Checksum walkAll() override {
        Checksum sum;
        dataSet_.First();
        while (!dataSet_.IsEmpty()) {
            readRecord(sum, dataSet_.ActiveRecord());
            // The end shows only once Next has found no further row, so Eof is tested after the
            // move and before another read; otherwise the last row would count twice. An empty
            // table never enters the loop.
            dataSet_.Next();
            if (dataSet_.Eof())
                break;
        }
        return sum;
    }

    void close() override { dataSet_.Close(); }

    // The 40 is fixed text, while the window follows the argument of openFirstRows; change both
    // together.
    QString notes() const override {
        return values_ == Values::All
                   ? QStringLiteral("a window of 40 rows; every value read as the grid reads it "
                                    "(a QVariant, text as QString)")
                   : QStringLiteral("the same moves, every row read whole into the data set's "
                                    "record, only the key read from it: the data set's own "
                                    "work, against plain ODBC, key only");
    }

private:
    void readRecord(Checksum& sum, int record) const {
        // KeyOnly reads field 0 alone, so the key must be the table's first column.
        const int fields = values_ == Values::All ? dataSet_.FieldCount() : 1;
        for (int field = 0; field < fields; ++field) {
            // Read in place, as a view's delegate reads a cell's value: no copies.
            const QVariant value = dataSet_.FieldValue(record, field);
            const void* data = value.constData();
            switch (value.typeId()) {
            case QMetaType::Int:
                sum.addValue(*static_cast<const int*>(data));
                break;
            case QMetaType::Double:
                sum.addValue(*static_cast<const double*>(data));
                break;
            case QMetaType::QString:
                sum.add(*static_cast<const QString*>(data));
                break;
            case QMetaType::QByteArray: {
                const auto& bytes = *static_cast<const QByteArray*>(data);
                sum.add(bytes.constData(), std::size_t(bytes.size()));
                break;
            }
            default:
                // The id of a registered type is no compile-time constant and cannot be a case
                // label. Values of other types add nothing, but the row is still counted by
                // endRow.
                if (value.typeId() == timeStampType)
                    sum.add(data, sizeof(TSqlTimeStamp));
                break;
            }
        }
        sum.endRow();
    }

    const int timeStampType = qMetaTypeId<TSqlTimeStamp>();
    Values values_;
    // Members are destroyed in reverse order, so the link and source go before the data set, and
    // the connection goes last.
    THdbc connection_;
    TODBCDataSet dataSet_;
    TDataSource source_;
    TDataLink link_{nullptr};
    QString table_;
};

const ContenderRegistration registration(12, "dataset", [] {
    return std::make_unique<DataSetContender>(DataSetContender::Values::All);
});
const ContenderRegistration keyOnlyRegistration(
    14, "dataset-key",
    [] { return std::make_unique<DataSetContender>(DataSetContender::Values::KeyOnly); },
    "odbc-key");

} // namespace

} // namespace bench
