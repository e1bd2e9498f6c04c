#pragma once

#include <QObject>

class QAction;
class QWidget;
class TODBCDataSet;

/// The Structure command: opens the structure window of what the data set shows, the table
/// chosen or the result of typed SQL, in a window of its own that goes when closed. Its action
/// ("Structure", F4 where it is added) is enabled while the data set is open; a button calls
/// Execute, or triggers the action.
class TStructureCommand : public QObject {
    Q_OBJECT
public:
    /// `window` owns the command and is the structure windows' parent.
    TStructureCommand(TODBCDataSet& dataSet, QWidget* window);

    QAction* Action() const { return FAction; }
    /// Reads the structure, then shows its window; a failure goes to the error route.
    void Execute();

private:
    void Open();

    TODBCDataSet& FDataSet;
    QWidget* FWindow;
    QAction* FAction;
};
