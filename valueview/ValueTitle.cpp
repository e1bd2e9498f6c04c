#include "ValueTitle.h"

#include "TDataSet.h"

#include <QStringList>

namespace {

/// Enough of a long key value to know it by.
constexpr qsizetype ShownOfKey = 40;

/// The active row by its key's values ("id = 7"); empty without a key.
QString rowByKey(TDataSet& dataSet) {
    QStringList values;
    for (const int key : dataSet.KeyFields()) {
        const TField* field = dataSet.Fields(key);
        const QVariant value = dataSet.ActiveFieldValue(key);
        QString text = value.isNull() ? QStringLiteral("NULL") : field->Text(value);
        if (text.size() > ShownOfKey)
            text = text.left(ShownOfKey) + QStringLiteral("...");
        values << field->FieldName() + QStringLiteral(" = ") + text;
    }
    return values.join(QStringLiteral(", "));
}

} // namespace

QString valueTitle(TDataSet& dataSet, const QString& field) {
    const QString row = rowByKey(dataSet);
    QString title = row.isEmpty() ? QStringLiteral("Value of %1").arg(field)
                                  : QStringLiteral("Value of %1, row %2").arg(field, row);
    // Qt takes "[*]" in a title for the mark of a changed document: doubled, it shows as typed.
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
