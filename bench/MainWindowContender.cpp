// The program itself: its main window and its waiter, on no display, driven as a user drives it.
#include "Contender.h"

#include "OZMDBViewer.h"
#include "OZMDBViewerExecSQL.h"
#include "OZMDBViewerOpenDlg.h"
#include "TDBGrid.h"
#include "TDataSet.h"
#include "TStatementWaiter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace bench {

namespace {

const QString SourceName = QStringLiteral("OZM Bench");
/// Wide enough for every column of the benchmark's table.
constexpr int WideWindow = 2000;

/// Notes each paint of a widget that comes while `ready` holds.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<bool()> ready)
        : FWidget(widget), FReady(std::move(ready)) {
        FWidget->installEventFilter(this);
    }
    ~PaintWatch() override { FWidget->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    void Reset() { FPainted = false; }
    /// Returns once the widget has painted (the paint itself included).
    void WaitForPaint() {
        while (!FPainted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The paint noted ends in this turn of the event loop.
        QCoreApplication::processEvents();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWidget && event->type() == QEvent::Paint && FReady())
            FPainted = true;
        return false;
    }

private:
    QWidget* FWidget;
    std::function<bool()> FReady;
    bool FPainted = false;
};

class MainWindowContender : public Contender {
public:
    QString Name() const override { return QStringLiteral("the program's main window"); }

    void Connect(const Target& target) override {
        WriteDataSource(target);
        // No server settings of the machine's: the dialog starts from its defaults.
        qputenv("REGISTRY_HKLM_FILE", QFile::encodeName(FFolder.filePath(QStringLiteral("none"))));
        FWaiter = std::make_unique<TStatementWaiter>();
        FWindow = std::make_unique<TMainForm>();
        FOpenDialog = std::make_unique<TOpenDBDlg>(FWindow.get());
        FSqlDialog = std::make_unique<TExecSQLDlg>(FWindow.get());
        FWindow->SetOpenDBDlg(FOpenDialog.get());
        FWindow->SetExecSQLDlg(FSqlDialog.get());
        FWindow->show();
        FGrid = Find<TDBGrid>("DBGrid");
        FDataSet = Find<TDataSet>("DSetMain");
        FTables = Find<QComboBox>("CboTables");

        // Connect, then OK in the dialog for the data source, read-only.
        QTimer::singleShot(0, FOpenDialog.get(), [this, target] {
            TOpenDBDlg& dialog = *FOpenDialog;
            dialog.DBFrm->RGrpDatasource->SetItemIndex(1);
            dialog.DBFrm->CboODBCDatasource->setEditText(SourceName);
            dialog.EdtUsername->setText(target.UserName);
            dialog.EdtPassword->setText(target.Password);
            dialog.ChkOpenEditable->setChecked(false);
            dialog.BtnOk->click();
        });
        Find<QPushButton>("BtnOpen")->click();
        FTable = FTables->findText(target.Table);
        if (FTable < 0)
            throw std::runtime_error("the table is not in the main window's list");
        FPaints = std::make_unique<PaintWatch>(FGrid->viewport(), [this] {
            return FDataSet->Active() && FDataSet->RecordCount() > 0;
        });
    }

    Checksum OpenFirstRows(int rows) override {
        FPaints->Reset();
        // The user's pick in the list, which the list reports so.
        FTables->setCurrentIndex(FTable);
        Q_EMIT FTables->activated(FTable);
        FPaints->WaitForPaint();
        // The first open (not timed) makes the window show the rows, with the columns' titles.
        if (FGrid->VisibleRowCount() != rows) {
            FPaints->Reset();
            ShowRows(rows);
            FGrid->viewport()->update();
            FPaints->WaitForPaint();
        }
        return ShownKeys(false);
    }

    Checksum GoToLast() override {
        Press(Qt::Key_End, Qt::ControlModifier);
        return ShownKeys(true);
    }

    bool Steps() const override { return true; }

    Checksum Step(Move move) override {
        switch (move) {
        case Move::next:
            Press(Qt::Key_Down);
            break;
        case Move::prior:
            Press(Qt::Key_Up);
            break;
        case Move::pageDown:
            Press(Qt::Key_PageDown);
            break;
        case Move::pageUp:
            Press(Qt::Key_PageUp);
            break;
        case Move::first:
            Press(Qt::Key_Home, Qt::ControlModifier);
            break;
        case Move::last:
            Press(Qt::Key_End, Qt::ControlModifier);
            break;
        }
        Checksum sum;
        sum.Add(FGrid->model()->index(FDataSet->ActiveRecord(), 0).data().toString());
        sum.EndRow();
        return sum;
    }

    void Skip(qint64 rows) override {
        FPaints->Reset();
        FDataSet->MoveBy(int(rows));
        FGrid->viewport()->update();
        FPaints->WaitForPaint();
    }

    bool Walks() const override { return false; }
    Checksum WalkAll() override { return {}; }

    void Close() override {
        // As choosing another table closes this one, before its time starts.
        FDataSet->Close();
        QCoreApplication::processEvents();
    }

    QString Notes() const override {
        return QStringLiteral("the program's main window with its waiter, offscreen, the grid "
                              "sized to show the rows: timed from the table chosen in the list "
                              "(from Ctrl+End in the grid) until the grid has painted its rows; "
                              "the keys read as the grid shows them");
    }

private:
    template <typename T> T* Find(const char* name) const {
        T* found = FWindow->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            throw std::runtime_error(std::string("no ") + name + " in the main window");
        return found;
    }

    /// Presses and releases `key` in the grid, and waits until the grid has painted.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        FPaints->Reset();
        FGrid->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(FGrid, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(FGrid, &release);
        FPaints->WaitForPaint();
    }

    /// A data source of the target for the Open DB dialog to name, in an odbc.ini of its own.
    void WriteDataSource(const Target& target) {
        if (!FFolder.isValid())
            throw std::runtime_error("cannot create a folder for the data source");
        QByteArray text = "[" + SourceName.toUtf8() + "]\nDriver=" + target.Driver.toUtf8() + "\n";
        for (const QString& attribute : target.Attributes) {
            text += attribute.toUtf8() + '\n';
            // psqlODBC's data sources name the server so.
            if (attribute.startsWith(QLatin1String("SERVER="), Qt::CaseInsensitive))
                text += "Servername=" + attribute.section(QLatin1Char('='), 1).toUtf8() + '\n';
        }
        const QString path = FFolder.filePath(QStringLiteral("odbc.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            throw std::runtime_error("cannot write " + path.toStdString());
        qputenv("ODBCINI", QFile::encodeName(path));
    }

    /// Makes the window as high as it takes for the grid to show `rows` rows, and wide enough
    /// for every column (a horizontal scroll bar would take a row's room).
    void ShowRows(int rows) {
        for (int attempt = 0; attempt < 4 && FGrid->VisibleRowCount() != rows; ++attempt) {
            const int rowHeight = FGrid->verticalHeader()->defaultSectionSize();
            FWindow->resize(WideWindow,
                            FWindow->height() + (rows - FGrid->VisibleRowCount()) * rowHeight);
            QCoreApplication::processEvents();
        }
        if (FGrid->VisibleRowCount() != rows)
            throw std::runtime_error("the grid does not show the rows asked for");
    }

    /// The key of every row the grid shows, as text; from the bottom up after the jump.
    Checksum ShownKeys(bool bottomUp) const {
        Checksum sum;
        const QAbstractItemModel* model = FGrid->model();
        const int rows = model->rowCount();
        for (int row = 0; row < rows; ++row) {
            const int shown = bottomUp ? rows - 1 - row : row;
            sum.Add(model->index(shown, 0).data().toString());
            sum.EndRow();
        }
        return sum;
    }

    QTemporaryDir FFolder{QDir::tempPath() + QStringLiteral("/ozm-bench-window-XXXXXX")};
    std::unique_ptr<TStatementWaiter> FWaiter;
    std::unique_ptr<TMainForm> FWindow;
    std::unique_ptr<TOpenDBDlg> FOpenDialog;
    std::unique_ptr<TExecSQLDlg> FSqlDialog;
    std::unique_ptr<PaintWatch> FPaints;
    TDBGrid* FGrid = nullptr;
    TDataSet* FDataSet = nullptr;
    QComboBox* FTables = nullptr;
    int FTable = -1;
};

const ContenderRegistration Registration(
    20, "program", [] { return std::make_unique<MainWindowContender>(); }, "odbc");

} // namespace

} // namespace bench
