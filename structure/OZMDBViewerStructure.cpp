#include "OZMDBViewerStructure.h"

#include "TStructureTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <sqlext.h>

namespace {

QLabel* addLabel(QVBoxLayout* layout, const QString& name, const QString& text = QString()) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return label;
}

TStructureTable* addTable(QVBoxLayout* layout, const QString& name, const QStringList& titles) {
    auto* table = new TStructureTable(titles);
    table->setObjectName(name);
    layout->addWidget(table, 1);
    return table;
}

QVBoxLayout* addPage(QTabWidget* pages, const QString& title) {
    auto* page = new QWidget;
    pages->addTab(page, title);
    return new QVBoxLayout(page);
}

QString nullableText(SQLSMALLINT nullable) {
    switch (nullable) {
    case SQL_NO_NULLS:
        return QStringLiteral("No");
    case SQL_NULLABLE:
        return QStringLiteral("Yes");
    default:
        return {};
    }
}

QString numberText(const auto& number) {
    return number ? QString::number(*number) : QString();
}

/// The note under a list: why it is missing, or that it is empty.
QString listNote(const TCatalogAnswer& answer, bool empty, const QString& none) {
    if (!answer.Answered())
        return answer.Note();
    return empty ? none : QString();
}

void fitColumns(TStructureTable* table) {
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

TStructureDlg::TStructureDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StructureDlg"));
    resize(760, 440);
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget;
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages, 1);

    QVBoxLayout* columns = addPage(Pages, QStringLiteral("Columns"));
    TblColumns =
        addTable(columns, QStringLiteral("TblColumns"),
                 {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Type"),
                  QStringLiteral("Size"), QStringLiteral("Decimal digits"),
                  QStringLiteral("Nullable"), QStringLiteral("Default"), QStringLiteral("Key")});
    LblColumnsNote = addLabel(columns, QStringLiteral("LblColumnsNote"));

    QVBoxLayout* indexes = addPage(Pages, QStringLiteral("Indexes"));
    TblIndexes =
        addTable(indexes, QStringLiteral("TblIndexes"),
                 {QStringLiteral("Name"), QStringLiteral("Unique"), QStringLiteral("Columns")});
    LblIndexesNote = addLabel(indexes, QStringLiteral("LblIndexesNote"));

    QVBoxLayout* keys = addPage(Pages, QStringLiteral("Foreign keys"));
    LblReferences =
        addLabel(keys, QStringLiteral("LblReferences"), QStringLiteral("This table refers to:"));
    TblReferences = addTable(keys, QStringLiteral("TblReferences"),
                             {QStringLiteral("Name"), QStringLiteral("Columns"),
                              QStringLiteral("Refer to table"), QStringLiteral("Its columns"),
                              QStringLiteral("On update"), QStringLiteral("On delete")});
    LblReferencedBy =
        addLabel(keys, QStringLiteral("LblReferencedBy"), QStringLiteral("Referred to by:"));
    TblReferencedBy = addTable(keys, QStringLiteral("TblReferencedBy"),
                               {QStringLiteral("Name"), QStringLiteral("Table"),
                                QStringLiteral("Its columns"), QStringLiteral("Refer to columns"),
                                QStringLiteral("On update"), QStringLiteral("On delete")});
    LblForeignKeysNote = addLabel(keys, QStringLiteral("LblForeignKeysNote"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnClose = new QPushButton(QStringLiteral("Close"));
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);
}

void TStructureDlg::ShowTable(const TTableStructure& structure) {
    setWindowTitle(QStringLiteral("Structure of ") + structure.Table);
    int number = 0;
    for (const TColumnStructure& column : structure.Columns)
        TblColumns->AddRow(
            {QString::number(++number), column.Name, column.TypeName, numberText(column.Size),
             numberText(column.DecimalDigits), nullableText(column.Nullable), column.Default,
             column.KeyPosition > 0 ? QString::number(column.KeyPosition) : QString()});
    QStringList notes;
    if (!structure.ColumnsAnswer.Answered())
        notes << structure.ColumnsAnswer.Note();
    // Columns Size and Decimal digits.
    for (const int column : {3, 4})
        TblColumns->setColumnHidden(column, !structure.SizesTold);
    if (!structure.SizesTold)
        notes << QStringLiteral("This driver tells no sizes to trust: the type shows them as "
                                "declared.");
    if (!structure.KeyAnswer.Answered())
        notes << QStringLiteral("The key: ") + structure.KeyAnswer.Note();
    else if (std::none_of(structure.Columns.begin(), structure.Columns.end(),
                          [](const TColumnStructure& column) { return column.KeyPosition > 0; }))
        notes << QStringLiteral("The table has no primary key.");
    LblColumnsNote->setText(notes.join(QLatin1Char('\n')));
    LblColumnsNote->setVisible(!notes.isEmpty());

    for (const TIndexStructure& index : structure.Indexes)
        TblIndexes->AddRow({index.Name, index.Unique ? QStringLiteral("Yes") : QStringLiteral("No"),
                            index.Columns.join(QStringLiteral(", "))});
    LblIndexesNote->setText(listNote(structure.IndexesAnswer, structure.Indexes.empty(),
                                     QStringLiteral("The table has no indexes.")));

    const QString separator = QStringLiteral(", ");
    for (const TForeignKeyStructure& key : structure.References)
        TblReferences->AddRow({key.Name, key.ReferringColumns.join(separator), key.ReferencedTable,
                               key.ReferencedColumns.join(separator),
                               odbc::referentialRuleName(key.UpdateRule),
                               odbc::referentialRuleName(key.DeleteRule)});
    for (const TForeignKeyStructure& key : structure.ReferencedBy)
        TblReferencedBy->AddRow({key.Name, key.ReferringTable, key.ReferringColumns.join(separator),
                                 key.ReferencedColumns.join(separator),
                                 odbc::referentialRuleName(key.UpdateRule),
                                 odbc::referentialRuleName(key.DeleteRule)});
    const bool keysAnswered = structure.ForeignKeysAnswer.Answered();
    for (QWidget* widget :
         {static_cast<QWidget*>(LblReferences), static_cast<QWidget*>(TblReferences),
          static_cast<QWidget*>(LblReferencedBy), static_cast<QWidget*>(TblReferencedBy)})
        widget->setVisible(keysAnswered);
    LblForeignKeysNote->setText(listNote(
        structure.ForeignKeysAnswer, structure.References.empty() && structure.ReferencedBy.empty(),
        QStringLiteral("No foreign key refers to or from the table.")));
    for (TStructureTable* table : {TblColumns, TblIndexes, TblReferences, TblReferencedBy})
        fitColumns(table);
}

void TStructureDlg::ShowResult(const std::vector<TColumnStructure>& columns) {
    setWindowTitle(QStringLiteral("Structure of the SQL result"));
    // A result has columns only, described by the driver: no key, indexes or references.
    while (Pages->count() > 1)
        Pages->removeTab(1);
    const QStringList titles{
        QStringLiteral("#"),     QStringLiteral("Name"),           QStringLiteral("Type"),
        QStringLiteral("Size"),  QStringLiteral("Decimal digits"), QStringLiteral("Nullable"),
        QStringLiteral("Table"), QStringLiteral("Shown")};
    TblColumns->setColumnCount(static_cast<int>(titles.size()));
    TblColumns->setHorizontalHeaderLabels(titles);
    int number = 0;
    bool hidden = false;
    for (const TColumnStructure& column : columns) {
        TblColumns->AddRow({QString::number(++number), column.Name, column.TypeName,
                            numberText(column.Size), numberText(column.DecimalDigits),
                            nullableText(column.Nullable), column.Table,
                            column.Shown ? QStringLiteral("Yes") : QStringLiteral("No")});
        hidden = hidden || !column.Shown;
    }
    LblColumnsNote->setText(
        hidden ? QStringLiteral("A column whose type the grid cannot show is left out of it.")
               : QString());
    LblColumnsNote->setVisible(hidden);
    fitColumns(TblColumns);
}
