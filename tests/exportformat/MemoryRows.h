#pragma once

#include "TRowSource.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

/// Rows held in memory as a row source: a long value (a QByteArray in a memo or blob column)
/// is handed over in pieces of `PieceSize` bytes, so that pieces end inside characters.
struct MemoryRows : TRowSource {
    QList<TExportColumn> Shape;
    QList<QVariantList> Rows;
    qsizetype PieceSize = 3;
    int Current = -1;

    QList<TExportColumn> Columns() const override { return Shape; }
    bool NextRow() override { return ++Current < Rows.size(); }
    QVariant Value(int column) override { return Rows.at(Current).at(column); }
    bool ReadPieces(int column, const TPieceTaker& take) override {
        const QVariant value = Rows.at(Current).at(column);
        if (value.isNull())
            return false;
        const QByteArray bytes = value.toByteArray();
        for (qsizetype at = 0; at < bytes.size(); at += PieceSize)
            take(QByteArrayView(bytes).sliced(at, qMin(PieceSize, bytes.size() - at)));
        return true;
    }
};
