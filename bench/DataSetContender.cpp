// The viewer's own data set, with a control's window of rows, as the grid reads it.
#include "Contender.h"

#include "DriverInfo.h"
#include "TDataLink.h"
#include "TDataSource.h"
#include "THdbc.h"
#include "TODBCDataSet.h"
#include "TableView.h"

#include <QVariant>

#include <sqlext.h>

#include <malloc.h>

#include <stdexcept>

namespace bench {

namespace {

class DataSetContender : public Contender {
public:
    /// Every value read as the grid reads it, or only the key: what moving through the rows
    /// costs the data set itself, before any value becomes a Qt value for the screen.
    enum class Values { all, keyOnly };

    explicit DataSetContender(Values values) : FValues(values) {}

    QString Name() const override {
        return FValues == Values::all ? QStringLiteral("our data set")
                                      : QStringLiteral("our data set, key only");
    }

    void Connect(const Target& target) override {
        target.ApplyTo(FConnection);
        FConnection.Connect();
        FDataSet.SethDbc(&FConnection);
        FSource.SetDataSet(&FDataSet);
        FLink.SetDataSource(&FSource);
        FTable = target.Table;
        FView = TableView::Of(target.View, target.Rows);
        FRows = target.Rows;
        if (FView.IsTable())
            return;
        // A sorted or filtered view is asked for once, as the grid asks for it; the data set
        // keeps it while closed, and each open then runs its statement, as plain ODBC's does.
        FDataSet.SetTable(FTable);
        FDataSet.Open();
        TRowCriteria criteria;
        if (!FView.SortField.isEmpty())
            criteria.Order << TSortKey{FView.SortField, FView.Descending};
        if (!FView.FilterField.isEmpty())
            criteria.Conditions << dataset::readCondition(*FDataSet.FindField(FView.FilterField),
                                                          FView.FilterText);
        FDataSet.SetRowCriteria(criteria);
        // Plain ODBC runs this very statement.
        const bool postgres =
            odbc::infoText(FConnection.Handle(), SQL_DBMS_NAME) == QLatin1String("PostgreSQL");
        const QString text = FView.StatementText(FTable, postgres);
        if (FDataSet.StatementText() != text)
            throw std::runtime_error("the data set runs " + FDataSet.StatementText().toStdString() +
                                     ", not " + text.toStdString());
        FDataSet.Close();
        // The whole table read to learn its columns goes back to the system, so that the process
        // measured holds what plain ODBC's does.
        malloc_trim(0);
    }

    Checksum OpenFirstRows(int rows) override {
        FLink.SetBufferCount(rows);
        if (FView.IsTable())
            FDataSet.SetTable(FTable);
        FDataSet.Open();
        Checksum sum;
        for (int record = 0; record < FDataSet.RecordCount(); ++record)
            ReadRecord(sum, record);
        return sum;
    }

    Checksum GoToLast() override {
        Checksum sum;
        FDataSet.Last();
        for (int record = FDataSet.ActiveRecord(); record >= 0; --record)
            ReadRecord(sum, record);
        return sum;
    }

    Checksum WalkAll() override {
        Checksum sum;
        FDataSet.First();
        while (!FDataSet.IsEmpty()) {
            ReadRecord(sum, FDataSet.ActiveRecord());
            FDataSet.Next();
            if (FDataSet.Eof())
                break;
        }
        return sum;
    }

    Checksum FindLast() override {
        TRowSearch search{TableView::SoughtName(FRows),
                          false,
                          {FDataSet.FindField(QStringLiteral("name"))->Index()}};
        Checksum sum;
        if (FDataSet.Find(search, true).Found())
            ReadRecord(sum, FDataSet.ActiveRecord());
        return sum;
    }

    void Close() override { FDataSet.Close(); }

    QString Notes() const override {
        return FValues == Values::all
                   ? QStringLiteral("a window of 40 rows; every value read as the grid reads it "
                                    "(a QVariant, text as QString)")
                   : QStringLiteral("the same moves, every row read whole into the data set's "
                                    "record, only the key read from it: the data set's own "
                                    "work, against plain ODBC, key only");
    }

private:
    void ReadRecord(Checksum& sum, int record) const {
        const int fields = FValues == Values::all ? FDataSet.FieldCount() : 1;
        for (int field = 0; field < fields; ++field) {
            // Read in place, as a view's delegate reads a cell's value: no copies.
            const QVariant value = FDataSet.FieldValue(record, field);
            const void* data = value.constData();
            switch (value.typeId()) {
            case QMetaType::Int:
                sum.AddValue(*static_cast<const int*>(data));
                break;
            case QMetaType::Double:
                sum.AddValue(*static_cast<const double*>(data));
                break;
            case QMetaType::QString:
                sum.Add(*static_cast<const QString*>(data));
                break;
            case QMetaType::QByteArray: {
                const auto& bytes = *static_cast<const QByteArray*>(data);
                sum.Add(bytes.constData(), std::size_t(bytes.size()));
                break;
            }
            default:
                if (value.typeId() == FTimeStampType)
                    sum.Add(data, sizeof(TSqlTimeStamp));
                break;
            }
        }
        sum.EndRow();
    }

    const int FTimeStampType = qMetaTypeId<TSqlTimeStamp>();
    Values FValues;
    THdbc FConnection;
    TODBCDataSet FDataSet;
    TDataSource FSource;
    TDataLink FLink{nullptr};
    QString FTable;
    TableView FView;
    qint64 FRows = 0;
};

const ContenderRegistration Registration(
    12, "dataset", [] { return std::make_unique<DataSetContender>(DataSetContender::Values::all); },
    FloorContenderKey, true);
const ContenderRegistration KeyOnlyRegistration(
    14, "dataset-key",
    [] { return std::make_unique<DataSetContender>(DataSetContender::Values::keyOnly); },
    "odbc-key", true);

} // namespace

} // namespace bench
