#pragma once

#include "TDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>

/// Short scripts for data set tests: the moves and changes to run, and the cursor calls and row
/// ids to expect.
namespace testsupport {

/// The same cursor call `times` times, as the call log lists it.
inline QStringList repeated(const char* call, int times) {
    QStringList calls;
    for (int i = 0; i < times; ++i)
        calls << QString::fromLatin1(call);
    return calls;
}

/// The ids from `from` to `to`.
inline QList<int> range(int from, int to) {
    QList<int> ids;
    for (int id = from; id <= to; ++id)
        ids << id;
    return ids;
}

/// Runs steps written as "open first last next prior +3 -2 edit insert append set post cancel
/// close";
/// "set" types a new name into the active row.
inline void run(TDataSet& dataSet, const QString& script) {
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("open"))
            dataSet.Open();
        else if (step == QLatin1String("close"))
            dataSet.Close();
        else if (step == QLatin1String("first"))
            dataSet.First();
        else if (step == QLatin1String("last"))
            dataSet.Last();
        else if (step == QLatin1String("next"))
            dataSet.Next();
        else if (step == QLatin1String("prior"))
            dataSet.Prior();
        else if (step == QLatin1String("edit"))
            dataSet.Edit();
        else if (step == QLatin1String("insert"))
            dataSet.Insert();
        else if (step == QLatin1String("append"))
            dataSet.Append();
        else if (step == QLatin1String("set"))
            dataSet.SetFieldValue(1, QStringLiteral("changed"));
        else if (step == QLatin1String("post"))
            dataSet.Post();
        else if (step == QLatin1String("cancel"))
            dataSet.Cancel();
        else {
            bool ok = false;
            const int distance = step.toInt(&ok);
            if (!ok)
                qFatal("Unknown step %s", qPrintable(step));
            dataSet.MoveBy(distance);
        }
    }
}

} // namespace testsupport
