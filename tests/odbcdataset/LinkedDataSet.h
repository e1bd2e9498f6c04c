#pragma once

#include "TDataLink.h"
#include "TDataSource.h"
#include "THdbc.h"
#include "TODBCDataSet.h"

#include <QStringList>

/// An ODBC data set on a connection of its own, linked as a grid links it, with a window of
/// `rows` rows.
struct LinkedDataSet {
    THdbc Db;
    TODBCDataSet DataSet;
    TDataSource Source;
    TDataLink Link{nullptr};

    explicit LinkedDataSet(int rows) {
        DataSet.SethDbc(&Db);
        Source.SetDataSet(&DataSet);
        Link.SetDataSource(&Source);
        Link.SetBufferCount(rows);
    }

    /// Opens a table, read-only or editable.
    void openTable(const QString& table, bool editable) {
        DataSet.SetTable(table);
        DataSet.SetEditable(editable);
        DataSet.Open();
    }
    /// The shown text of every field in a row of the window.
    QStringList row(int record) const {
        QStringList texts;
        for (int field = 0; field < DataSet.FieldCount(); ++field)
            texts << DataSet.Fields(field)->Text(DataSet.FieldValue(record, field));
        return texts;
    }
    /// The first column of every row in the window.
    QStringList keys() const {
        QStringList keys;
        for (int record = 0; record < DataSet.RecordCount(); ++record)
            keys << DataSet.Fields(0)->Text(DataSet.FieldValue(record, 0));
        return keys;
    }
};
