/*
 * Shows the rows a data set holds as a Qt table and passes edited text back to its fields. Only
 * the field names and the row count are cached, so that views get matching begin and end notices;
 * cell texts, NULL marks and the row indicator are read live. Signals of the data link end in
 * FieldsChanged, a full reset, or RowsChanged, which adjusts the row count and announces new
 * content. Edits run from setData through SetCellText to the field, for the active record only.
 */
#include "TDataSetModel.h"

#include "TDataLink.h"
#include "TDataSet.h"
#include "TExceptionRoute.h"

#include <utility>

#include <QGuiApplication>
#include <QPalette>

namespace {

// The row indicator: the active row, a row being edited, a row being inserted.
const QString ActiveMark = QStringLiteral("\u25B6");
const QString EditMark = QStringLiteral("I");
const QString InsertMark = QStringLiteral("*");

/// The background of a NULL cell: the cell's own colour with a little of the selection's, so
/// that NULL and empty text look apart without a word in the cell.
QColor nullTint() {
    // Read at each call, so a changed palette takes effect. Each channel moves 15 percent of the
    // way to the highlight: from 1.0 towards 0.2 gives 1.0 - 0.8 * 0.15 = 0.88.
    const QPalette palette = QGuiApplication::palette();
    const QColor base = palette.color(QPalette::Base);
    const QColor mark = palette.color(QPalette::Highlight);
    constexpr float Share = 0.15f;
    return QColor::fromRgbF(base.redF() + (mark.redF() - base.redF()) * Share,
                            base.greenF() + (mark.greenF() - base.greenF()) * Share,
                            base.blueF() + (mark.blueF() - base.blueF()) * Share);
}

} // namespace

TDataSetModel::TDataSetModel(QObject* parent)
    : QAbstractTableModel(parent), FDataLink(new TDataLink(this)) {
    // Only a new layout forces a reset, which makes views drop their selection and current cell;
    // the other signals take the gentler RowsChanged.
    connect(FDataLink, &TDataLink::LayoutChanged, this, &TDataSetModel::FieldsChanged);
    connect(FDataLink, &TDataLink::StateChanged, this, &TDataSetModel::RowsChanged);
    connect(FDataLink, &TDataLink::DataChanged, this, &TDataSetModel::RowsChanged);
    connect(FDataLink, &TDataLink::Scrolled, this, &TDataSetModel::RowsChanged);
    connect(FDataLink, &TDataLink::RecordChanged, this, &TDataSetModel::RowsChanged);
}

TDataSource* TDataSetModel::DataSource() const {
    return FDataLink->DataSource();
}

void TDataSetModel::SetDataSource(TDataSource* dataSource) {
    FDataLink->SetDataSource(dataSource);
}

// The count as the data set has it now, 0 when closed or not linked; FRowCount is the count the
// views were last told.
int TDataSetModel::LiveRowCount() const {
    return FDataLink->Active() ? FDataLink->DataSet()->RecordCount() : 0;
}

void TDataSetModel::FieldsChanged() {
    const QStringList names =
        FDataLink->Active() ? FDataLink->DataSet()->FieldNames() : QStringList();
    // Both cached values change between begin and end, so no view sees new columns with old rows.
    // RowsRefreshed has to follow the reset, because the reset clears the views' current index.
    beginResetModel();
    FFieldNames = names;
    FRowCount = LiveRowCount();
    endResetModel();
    Q_EMIT RowsRefreshed();
}

void TDataSetModel::RowsChanged() {
    // Different field names mean different columns, which row notices cannot express, so the work
    // goes to FieldsChanged. While closed, the comparison is skipped and the row count simply
    // falls to 0.
    if (FDataLink->Active() && FDataLink->DataSet()->FieldNames() != FFieldNames) {
        FieldsChanged();
        return;
    }
    const int rows = LiveRowCount();
    // Rows are added or removed at the end, wherever the data set changed, as the dataChanged
    // below covers the content of all the rows. The ranges are inclusive: from 3 to 5 rows inserts
    // 3 to 4, and from 5 to 3 removes 3 to 4.
    if (rows > FRowCount) {
        beginInsertRows(QModelIndex(), FRowCount, rows - 1);
        FRowCount = rows;
        endInsertRows();
    } else if (rows < FRowCount) {
        beginRemoveRows(QModelIndex(), rows, FRowCount - 1);
        FRowCount = rows;
        endRemoveRows();
    }
    // Without rows or columns the last index would be invalid, so nothing is announced.
    if (FRowCount > 0 && !FFieldNames.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(FRowCount - 1, columnCount() - 1));
    // The row indicator may have moved or changed its mark, so the whole vertical header is read
    // again.
    Q_EMIT headerDataChanged(Qt::Vertical, 0, qMax(FRowCount - 1, 0));
    Q_EMIT RowsRefreshed();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    // A table has no children: a valid parent must give 0, or views would take the cells for
    // branches of a tree.
    return parent.isValid() ? 0 : FRowCount;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FFieldNames.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    // These two roles answer only for NULL cells; the display, edit and accessible roles share the
    // field's text.
    const bool nullMark = role == Qt::BackgroundRole || role == Qt::ToolTipRole;
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole &&
        !nullMark)
        return {};
    const TDataSet* dataSet = FDataLink->DataSet();
    // The data set may already have moved on (closed from the event loop): check it live.
    if (!index.isValid() || !dataSet || !dataSet->Active() ||
        index.row() >= dataSet->RecordCount() || index.column() >= dataSet->FieldCount())
        return {};
    if (nullMark) {
        // A placeholder tells NULL by itself.
        if (dataSet->Fields(index.column())->IsBlob() ||
            !dataSet->FieldValue(index.row(), index.column()).isNull())
            return {};
        return role == Qt::ToolTipRole ? QVariant(QStringLiteral("NULL")) : QVariant(nullTint());
    }
    return dataSet->FieldText(index.row(), index.column());
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < FFieldNames.size() ? QVariant(FFieldNames.at(section))
                                                            : QVariant();
    const TDataSet* dataSet = FDataLink->DataSet();
    // Rows other than the active one get an empty title; Qt's default would be a row number.
    if (!dataSet || !dataSet->Active() || section != dataSet->ActiveRecord())
        return QString();
    switch (dataSet->State()) {
    case TDataSetState::dsEdit:
        return EditMark;
    case TDataSetState::dsInsert:
        return InsertMark;
    default:
        return ActiveMark;
    }
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Being the active record is not required here, so cells of other rows can be flagged editable
    // too; setData is what refuses them.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TDataSet* dataSet = FDataLink->DataSet();
    // Placeholders of long values are never edited in place, read-only cells never.
    if (dataSet && dataSet->CanModify() && index.column() < dataSet->FieldCount() &&
        !dataSet->Fields(index.column())->IsBlob() &&
        !dataSet->FieldReadOnly(index.row(), index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TDataSet* dataSet = FDataLink->DataSet();
    if (role != Qt::EditRole || !index.isValid() || !dataSet || !dataSet->Active() ||
        index.row() != dataSet->ActiveRecord() || index.column() >= dataSet->FieldCount())
        return false;
    bool accepted = false;
    // Takes the flag and clears it in one step, before anything can throw, so that it counts for
    // this text and not for the next one.
    const bool typed = std::exchange(FNextTextTyped, false);
    // If SetCellText throws, the assignment after it is skipped and `accepted` stays false. Text
    // that changes nothing returns normally and counts as accepted.
    TExceptionRoute::Guard([&] {
        SetCellText(index, value.toString(), typed);
        accepted = true;
    });
    if (!accepted)
        Q_EMIT TextRefused();
    return accepted;
}

// Repeats the checks of setData because it is public and can be called directly. A cell outside
// the active record is ignored silently, whereas a refusal by the field reaches the caller as an
// exception.
void TDataSetModel::SetCellText(const QModelIndex& index, const QString& text, bool typed) {
    TDataSet* dataSet = FDataLink->DataSet();
    if (!index.isValid() || !dataSet || !dataSet->Active() ||
        index.row() != dataSet->ActiveRecord() || index.column() >= dataSet->FieldCount())
        return;
    // An editor opened and left as it was is no change.
    if (!typed && text == data(index, Qt::EditRole).toString())
        return;
    // No dataChanged is emitted here; views learn of the new text when a signal of the data link
    // runs RowsChanged.
    dataSet->Fields(index.column())->SetText(text);
}
