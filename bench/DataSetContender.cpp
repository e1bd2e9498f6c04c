// The viewer's own data set, with a control's window of rows, as the grid reads it.
#include "Contender.h"

#include "TDataLink.h"
#include "TDataSource.h"
#include "THdbc.h"
#include "TODBCDataSet.h"

#include <QVariant>

namespace bench {

namespace {

class DataSetContender : public Contender {
public:
    QString name() const override { return QStringLiteral("our data set"); }

    void connect(const Target& target) override {
        target.applyTo(connection_);
        connection_.Connect();
        dataSet_.SethDbc(&connection_);
        source_.SetDataSet(&dataSet_);
        link_.SetDataSource(&source_);
        table_ = target.table;
    }

    Checksum openFirstRows(int rows) override {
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
        if (!dataSet_.IsEmpty())
            readRecord(sum, dataSet_.ActiveRecord());
        return sum;
    }

    Checksum walkAll() override {
        Checksum sum;
        dataSet_.First();
        while (!dataSet_.IsEmpty()) {
            readRecord(sum, dataSet_.ActiveRecord());
            dataSet_.Next();
            if (dataSet_.Eof())
                break;
        }
        return sum;
    }

    void close() override { dataSet_.Close(); }

    QString notes() const override {
        return QStringLiteral("the grid's window of rows; every value read as the grid reads it");
    }

private:
    void readRecord(Checksum& sum, int record) const {
        for (int field = 0; field < dataSet_.FieldCount(); ++field) {
            const QVariant value = dataSet_.FieldValue(record, field);
            switch (value.typeId()) {
            case QMetaType::Int:
                sum.addValue(value.toInt());
                break;
            case QMetaType::Double:
                sum.addValue(value.toDouble());
                break;
            case QMetaType::QString:
                sum.add(value.toString());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                sum.add(bytes.constData(), std::size_t(bytes.size()));
                break;
            }
            default:
                if (value.canConvert<TSqlTimeStamp>()) {
                    const auto stamp = value.value<TSqlTimeStamp>();
                    sum.add(&stamp, sizeof stamp);
                }
                break;
            }
        }
        sum.endRow();
    }

    THdbc connection_;
    TODBCDataSet dataSet_;
    TDataSource source_;
    TDataLink link_{nullptr};
    QString table_;
};

const ContenderRegistration registration(12, "dataset",
                                         [] { return std::make_unique<DataSetContender>(); });

} // namespace

} // namespace bench
