#pragma once

#include "DataEvents.h"

#include <QList>
#include <QObject>
#include <QPointer>

class TDataLink;
class TDataSet;

/// Links data-aware controls to one data set: tells them which data set it is and tells the data
/// set how many rows the controls want to show.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);

    /// The most rows any linked control shows.
    int WantedBufferCount() const;

    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    /// A linked control wants another number of rows.
    void LinkBufferCountChanged();
    /// Asks every linked control to hand over a value still being typed.
    void UpdateData();
    /// Passes the data set's event on to every link.
    void DataEvent(TDataEvent event, int distance);
    /// The data set is being destroyed.
    void DataSetGone(TDataSet* dataSet) noexcept;

Q_SIGNALS:
    /// Another data set (or none) now feeds the links.
    void DataSetChanged();

private:
    QPointer<TDataSet> FDataSet;
    QList<TDataLink*> FLinks;
};
