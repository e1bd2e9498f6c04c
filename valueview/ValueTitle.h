#pragma once

#include <QString>

class TDataSet;

/// The viewer's title for the value of `field` in `dataSet`'s active row: the column and the row
/// by its key's values as the grid shows them ("Value of note, row id = 7"), the column alone
/// where the data set knows no key.
QString valueTitle(TDataSet& dataSet, const QString& field);
