#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class TDataLink;
class TDataSet;

/// Links data-aware controls to one data set: relays the data set's events to them and tells the
/// data set how many rows the controls want to show.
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
    /// The data set is being destroyed.
    void DataSetGone(TDataSet* dataSet) noexcept;

Q_SIGNALS:
    /// The data set was replaced, opened, closed or changed state.
    void StateChanged();
    void LayoutChanged();
    void DataChanged();
    void Scrolled(int distance);
    void RecordChanged();
    void UpdateDataRequested();

private:
    QPointer<TDataSet> FDataSet;
    QList<TDataLink*> FLinks;
};
