#pragma once

#include "ModalWindows.h"
#include "OZMDBViewer.h"
#include "OZMDBViewerExecSQL.h"
#include "OZMDBViewerOpenDlg.h"
#include "TDBGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QtGlobal>

#include <functional>

/// The main window with the two dialogs that the program gives it at start-up.
struct TestProgram {
    TMainForm MainForm;
    TOpenDBDlg OpenDBDlg{&MainForm};
    TExecSQLDlg ExecSQLDlg{&MainForm};

    TestProgram() {
        MainForm.SetOpenDBDlg(&OpenDBDlg);
        MainForm.SetExecSQLDlg(&ExecSQLDlg);
    }

    /// A control or component of the main window by its name; the test stops without it.
    template <typename T> T* find(const char* name) {
        T* found = MainForm.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no %s in the main window", name);
        return found;
    }

    /// Presses Connect and lets `inDialog` work the Open DB dialog while it is shown.
    void connectThrough(const std::function<void(TOpenDBDlg&)>& inDialog) {
        testsupport::ModalAction action([inDialog](QWidget* modal) {
            if (auto* dialog = qobject_cast<TOpenDBDlg*>(modal))
                inDialog(*dialog);
            // A failed check above leaves the dialog open; the test must not hang on it.
            if (modal->isVisible())
                qobject_cast<QDialog*>(modal)->reject();
        });
        find<QPushButton>("BtnOpen")->click();
        QVERIFY(action.ran());
    }

    /// Chooses `table` in the table list, as the user picks it, and lets the rows open.
    void pick(const QString& table) {
        auto* list = find<QComboBox>("CboTables");
        const int index = list->findText(table);
        QVERIFY2(index >= 0, qPrintable(table));
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
        QCoreApplication::processEvents();
    }

    TDBGrid* grid() { return find<TDBGrid>("DBGrid"); }
    /// The grid's column titles, as shown.
    QStringList gridTitles() {
        QStringList titles;
        for (int column = 0; column < grid()->model()->columnCount(); ++column)
            titles << grid()->model()->headerData(column, Qt::Horizontal).toString();
        return titles;
    }
    /// A cell's text, as shown.
    QString cell(int row, int column) {
        return grid()->model()->index(row, column).data().toString();
    }
};

/// Accepts the Open DB dialog for the named data source, with the editable box as given.
inline std::function<void(TOpenDBDlg&)> chooseDataSource(const QString& name, bool editable) {
    return [name, editable](TOpenDBDlg& dialog) {
        dialog.DBFrm->RGrpDatasource->SetItemIndex(1);
        dialog.DBFrm->CboODBCDatasource->setEditText(name);
        dialog.ChkOpenEditable->setChecked(editable);
        dialog.BtnOk->click();
    };
}
