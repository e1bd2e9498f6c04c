/*
 * Combines the measurements of repeated rounds into one result and carries a result between
 * processes as JSON. ToJson writes the text and FromJson rebuilds the result from it, while Merge
 * folds one round into another, with AddStep grouping the times by step name. The key strings of
 * ToJson and FromJson must agree, since a key missing on reading gives an empty or zero value and
 * no error.
 */
#include "ChildResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace bench {

namespace {

QJsonArray toArray(const QList<double>& values) {
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

// A value that is not an array gives an empty list, and an item that is not a number becomes 0.
QList<double> fromArray(const QJsonValue& value) {
    QList<double> values;
    for (const auto& item : value.toArray())
        values.append(item.toDouble());
    return values;
}

} // namespace

void ChildResult::Merge(const ChildResult& round) {
    // The first failure is final: later rounds add neither times nor memory figures to it.
    if (Failed())
        return;
    // Only the error is taken from a failed round; the times gathered before it stay.
    if (round.Failed()) {
        Error = round.Error;
        return;
    }
    OpenMs += round.OpenMs;
    LastMs += round.LastMs;
    WalkMs += round.WalkMs;
    // Joining by name lets rounds make their steps in different orders: a with 1, merged with b
    // with 2 and a with 3, gives a with 1 and 3, then b with 2.
    for (const auto& [step, times] : round.StepMs)
        for (double time : times)
            AddStep(step, time);
    StartKib = std::max(StartKib, round.StartKib);
    OpenKib = std::max(OpenKib, round.OpenKib);
    WalkKib = std::max(WalkKib, round.WalkKib);
    PeakKib = std::max(PeakKib, round.PeakKib);
}

void ChildResult::AddStep(const QString& step, double milliseconds) {
    for (auto& [name, times] : StepMs)
        if (name == step) {
            times.append(milliseconds);
            return;
        }
    StepMs.append({step, {milliseconds}});
}

QByteArray ChildResult::ToJson() const {
    QJsonArray steps;
    for (const auto& [name, times] : StepMs)
        steps.append(
            QJsonObject{{QStringLiteral("step"), name}, {QStringLiteral("ms"), toArray(times)}});

    const QJsonObject object{{QStringLiteral("contender"), Contender},
                             {QStringLiteral("name"), Name},
                             {QStringLiteral("target"), Target},
                             {QStringLiteral("error"), Error},
                             {QStringLiteral("notes"), Notes},
                             {QStringLiteral("open_ms"), toArray(OpenMs)},
                             {QStringLiteral("last_ms"), toArray(LastMs)},
                             {QStringLiteral("walk_ms"), toArray(WalkMs)},
                             {QStringLiteral("step_ms"), steps},
                             {QStringLiteral("start_kib"), StartKib},
                             {QStringLiteral("open_kib"), OpenKib},
                             {QStringLiteral("walk_kib"), WalkKib},
                             {QStringLiteral("peak_kib"), PeakKib}};
    // Compact form has no line breaks, and JSON escapes those inside strings, so the result stays
    // on one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

ChildResult ChildResult::FromJson(const QByteArray& json) {
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    ChildResult result;
    result.Contender = object.value(QStringLiteral("contender")).toString();
    result.Name = object.value(QStringLiteral("name")).toString();
    result.Target = object.value(QStringLiteral("target")).toString();
    result.Error = object.value(QStringLiteral("error")).toString();
    result.Notes = object.value(QStringLiteral("notes")).toString();
    result.OpenMs = fromArray(object.value(QStringLiteral("open_ms")));
    result.LastMs = fromArray(object.value(QStringLiteral("last_ms")));
    result.WalkMs = fromArray(object.value(QStringLiteral("walk_ms")));
    for (const auto& step : object.value(QStringLiteral("step_ms")).toArray())
        result.StepMs.append({step.toObject().value(QStringLiteral("step")).toString(),
                              fromArray(step.toObject().value(QStringLiteral("ms")))});
    result.StartKib = object.value(QStringLiteral("start_kib")).toInteger();
    result.OpenKib = object.value(QStringLiteral("open_kib")).toInteger();
    result.WalkKib = object.value(QStringLiteral("walk_kib")).toInteger();
    result.PeakKib = object.value(QStringLiteral("peak_kib")).toInteger();
    // Text that does not parse and JSON that is not an object both arrive here as an empty object,
    // so the result counts as failed instead of passing for a run without times.
    if (object.isEmpty())
        result.Error = QStringLiteral("the result line is not JSON");
    return result;
}

} // namespace bench
