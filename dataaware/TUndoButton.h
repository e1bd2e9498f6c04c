#pragma once

#include <QToolButton>

class TDataLink;
class TDataSource;

/// The button "Undo": takes the last change of a data source's data set back (TDataSet::Undo),
/// enabled only while there is one, its tooltip saying what it takes back or that there is
/// nothing to undo. A click leaves the keyboard where it was; Tab reaches it.
class TUndoButton : public QToolButton {
    Q_OBJECT
public:
    explicit TUndoButton(QWidget* parent = nullptr);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* dataSource);

private:
    void UpdateState();
    void Click();

    TDataLink* FDataLink;
};
