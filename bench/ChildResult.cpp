/*
 * Carries a child's measurements to the parent and joins those of several rounds. The child writes
 * its result with toJson, and fromJson rebuilds it from the same keys, so a key renamed on one
 * side only is silently read as empty or zero. An error travels as an ordinary field, and merge
 * uses it to decide whether a round counts.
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

// A missing or non-array value gives an empty list, and an item that is not a number becomes 0.
QList<double> fromArray(const QJsonValue& value) {
    QList<double> values;
    for (const auto& item : value.toArray())
        values.append(item.toDouble());
    return values;
}

} // namespace

void ChildResult::merge(const ChildResult& round) {
    if (failed())
        return;
    if (round.failed()) {
        // Only the error is taken from a failed round: its times are dropped, while those gathered
        // earlier stay.
        error = round.error;
        return;
    }
    // Appends: 5 times and 3 more make 8. Contender, name, target and notes remain this object's
    // own.
    openMs += round.openMs;
    lastMs += round.lastMs;
    walkMs += round.walkMs;
    startKib = std::max(startKib, round.startKib);
    openKib = std::max(openKib, round.openKib);
    walkKib = std::max(walkKib, round.walkKib);
    peakKib = std::max(peakKib, round.peakKib);
}

QByteArray ChildResult::toJson() const {
    const QJsonObject object{{QStringLiteral("contender"), contender},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("target"), target},
                             {QStringLiteral("error"), error},
                             {QStringLiteral("notes"), notes},
                             {QStringLiteral("open_ms"), toArray(openMs)},
                             {QStringLiteral("last_ms"), toArray(lastMs)},
                             {QStringLiteral("walk_ms"), toArray(walkMs)},
                             {QStringLiteral("start_kib"), startKib},
                             {QStringLiteral("open_kib"), openKib},
                             {QStringLiteral("walk_kib"), walkKib},
                             {QStringLiteral("peak_kib"), peakKib}};
    // Compact output has no line breaks, and those inside strings are escaped, so the result stays
    // on one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

ChildResult ChildResult::fromJson(const QByteArray& json) {
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    ChildResult result;
    result.contender = object.value(QStringLiteral("contender")).toString();
    result.name = object.value(QStringLiteral("name")).toString();
    result.target = object.value(QStringLiteral("target")).toString();
    result.error = object.value(QStringLiteral("error")).toString();
    result.notes = object.value(QStringLiteral("notes")).toString();
    result.openMs = fromArray(object.value(QStringLiteral("open_ms")));
    result.lastMs = fromArray(object.value(QStringLiteral("last_ms")));
    result.walkMs = fromArray(object.value(QStringLiteral("walk_ms")));
    result.startKib = object.value(QStringLiteral("start_kib")).toInteger();
    result.openKib = object.value(QStringLiteral("open_kib")).toInteger();
    result.walkKib = object.value(QStringLiteral("walk_kib")).toInteger();
    result.peakKib = object.value(QStringLiteral("peak_kib")).toInteger();
    // Unparsable input gives an empty object and defaults above. Set after the fields are read, or
    // the empty "error" value would overwrite it.
    if (object.isEmpty())
        result.error = QStringLiteral("the result line is not JSON");
    return result;
}

} // namespace bench
