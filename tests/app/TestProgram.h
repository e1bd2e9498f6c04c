#pragma once

#include "OZMDBViewer.h"
#include "OZMDBViewerExecSQL.h"
#include "OZMDBViewerOpenDlg.h"

#include <QtGlobal>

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
    template <typename T> T* Find(const char* name) {
        T* found = MainForm.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no %s in the main window", name);
        return found;
    }
};
