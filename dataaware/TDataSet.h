#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <stdexcept>

/// Failure of a data set's own checks (not of the database beneath it).
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

/// A set of rows that data-aware controls browse and change through a data source. The
/// controls know only this interface; concrete data sets speak to a database.
class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* owner = nullptr);

    TDataSetState State() const { return FState; }
    bool Active() const { return FState != TDataSetState::dsInactive; }

    /// Whether the data set accepts changes at all (editable and open).
    virtual bool CanModify() const = 0;
    /// At the first row, or no rows.
    virtual bool Bof() const = 0;
    /// At the last row, or no rows.
    virtual bool Eof() const = 0;
    bool IsEmpty() const { return !Active() || (Bof() && Eof()); }

    /// Field names in result order; empty while closed.
    virtual QStringList FieldNames() const = 0;

    virtual void Close() = 0;
    virtual void First() = 0;
    virtual void Prior() = 0;
    virtual void Next() = 0;
    virtual void Last() = 0;
    virtual void Insert() = 0;
    virtual void Append() = 0;
    virtual void Edit() = 0;
    virtual void Post() = 0;
    virtual void Cancel() = 0;
    virtual void Delete() = 0;
    virtual void Refresh() = 0;

Q_SIGNALS:
    /// Open, closed, editing, inserting: controls re-read everything.
    void StateChanged();
    /// The current row or the rows shown changed; the state did not.
    void DataChanged();

protected:
    void SetState(TDataSetState state);

private:
    TDataSetState FState = TDataSetState::dsInactive;
};
