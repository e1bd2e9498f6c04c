#pragma once

#include "TDataSet.h"

#include <QStringList>

#include <stdexcept>

/// A data set whose position and state the test sets; it records each operation called and
/// fails them on request.
class TTestDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;

    /// Moves to `state` with the given position; controls hear StateChanged and DataChanged.
    void Set(TDataSetState state, bool canModify, bool bof, bool eof) {
        FCanModify = canModify;
        FBof = bof;
        FEof = eof;
        SetState(state);
        Q_EMIT DataChanged();
    }
    void SetFieldNames(const QStringList& names) { FFieldNames = names; }
    /// Every operation from now on fails with `message`; an empty one ends that.
    void FailWith(const QString& message) { FFailure = message; }

    bool CanModify() const override { return Active() && FCanModify; }
    bool Bof() const override { return FBof; }
    bool Eof() const override { return FEof; }
    QStringList FieldNames() const override { return Active() ? FFieldNames : QStringList(); }

    void Close() override { Record("Close"); }
    void First() override { Record("First"); }
    void Prior() override { Record("Prior"); }
    void Next() override { Record("Next"); }
    void Last() override { Record("Last"); }
    void Insert() override { Record("Insert"); }
    void Append() override { Record("Append"); }
    void Edit() override { Record("Edit"); }
    void Post() override { Record("Post"); }
    void Cancel() override { Record("Cancel"); }
    void Delete() override { Record("Delete"); }
    void Refresh() override { Record("Refresh"); }

    QStringList Calls;

private:
    void Record(const char* operation) {
        if (!FFailure.isEmpty())
            throw EDatabaseError(FFailure.toStdString());
        Calls << QString::fromLatin1(operation);
    }

    bool FCanModify = false;
    bool FBof = true;
    bool FEof = true;
    QStringList FFieldNames;
    QString FFailure;
};
