#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class TDataLink;
class TDataSource;

/// The record window of a data source's data set as a table for item views: one row per row in
/// the window, one column per field, titled with its name. It only reads rows the data set
/// already holds: data() never fetches and never fails.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* dataSource);
    TDataLink* DataLink() const { return FDataLink; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Text typed in the active row goes to its field; a refusal reaches the error box and is
    /// told with TextRefused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    /// Text typed in a cell of the active row goes to its field, converted to the field's kind;
    /// text that reads as the cell already does changes nothing (a NULL stays NULL). A refusal
    /// throws.
    /// `typed`: the user typed in the editor, so even text that reads as the cell does (empty
    /// text in a NULL cell) is a change.
    void SetCellText(const QModelIndex& index, const QString& text, bool typed = false);
    /// The next text handed over through setData was typed.
    void SetNextTextTyped(bool typed) { FNextTextTyped = typed; }

Q_SIGNALS:
    /// The text typed for a cell was refused; the error box told why.
    void TextRefused();
    /// The rows were read again; views put their current row back on the active one.
    void RowsRefreshed();

private:
    /// Re-reads the fields after the data set was opened, closed or replaced.
    void FieldsChanged();
    /// Re-reads the rows of the window.
    void RowsChanged();
    int LiveRowCount() const;

    TDataLink* FDataLink;
    QStringList FFieldNames;
    int FRowCount = 0;
    bool FNextTextTyped = false;
};
