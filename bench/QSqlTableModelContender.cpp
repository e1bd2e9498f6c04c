// What a Qt developer would write for a table: QSqlTableModel shown in a QTableView.
#include "QtOdbcConnection.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlTableModel>
#include <QTableView>

#include <memory>
#include <stdexcept>

namespace bench {

namespace {

// Keeps a model and the view showing it alive between calls. OpenFirstRows builds both, and the
// other steps work on that model, so rows already fetched by one step need no fetching in the
// next.
class QSqlTableModelContender : public QtContender {
public:
    ~QSqlTableModelContender() override { Close(); }

    QString Name() const override { return QStringLiteral("QSqlTableModel + QTableView"); }

    Checksum OpenFirstRows(int rows) override {
        FScreenRows = rows;
        Close();
        FModel = std::make_unique<QSqlTableModel>(nullptr, FConnection->Database());
        FModel->setTable(FTable);
        if (!FModel->select())
            throw std::runtime_error("QSqlTableModel::select: " +
                                     FModel->lastError().text().toStdString());
        FView = std::make_unique<QTableView>();
        // The view does not take ownership of the model; both stay with this object.
        FView->setModel(FModel.get());
        FView->resize(600, 800);
        FView->show();
        QApplication::processEvents(); // lays out and paints the first page
        Checksum sum;
        for (int row = 0; row < rows && HaveRow(row); ++row)
            ReadRow(sum, row);
        return sum;
    }

    Checksum GoToLast() override {
        // The model learns the row count only by fetching every row.
        while (FetchMore()) {
        }
        FView->scrollToBottom();
        QApplication::processEvents();
        Checksum sum;
        // Newest position first: with 1000 rows and a screen of 20, rows 999 down to 980 are read.
        // A table shorter than the screen ends at row 0.
        for (int row = FModel->rowCount() - 1; row >= 0 && sum.Rows() < quint64(FScreenRows); --row)
            ReadRow(sum, row);
        return sum;
    }

    Checksum WalkAll() override {
        Checksum sum;
        // rowCount() covers only the rows fetched so far, so the end is found by HaveRow failing.
        for (int row = 0; HaveRow(row); ++row)
            ReadRow(sum, row);
        return sum;
    }

    void Close() override {
        // The view goes first, because it still points at the model.
        FView.reset();
        FModel.reset();
    }

    QString Notes() const override {
        return QStringLiteral("select(), view of 600x800 shown; last: fetchMore() until "
                              "canFetchMore() is false, scrollToBottom(), the last row's data(); "
                              "walk: data() of every cell, fetchMore() when past the rows fetched");
    }

private:
    /// Whether the row exists, fetching more rows when it lies past those fetched so far.
    bool HaveRow(int row) {
        // Rows count from 0: with 256 fetched, row 255 is there already, while row 256 asks for
        // more. It loops because one fetch may not reach the row.
        while (row >= FModel->rowCount()) {
            if (!FetchMore())
                return false;
        }
        return true;
    }

    /// Fetches the next rows; false when there are none.
    bool FetchMore() {
        if (!FModel->canFetchMore())
            return false;
        const int before = FModel->rowCount();
        FModel->fetchMore();
        // No new rows while the model still promises some would keep GoToLast and HaveRow looping
        // forever, so it is treated as an error. No new rows and no promise is the ordinary end,
        // reported as false.
        if (FModel->rowCount() == before && FModel->canFetchMore())
            throw std::runtime_error("QSqlTableModel::fetchMore fetched nothing: " +
                                     FModel->lastError().text().toStdString());
        return FModel->rowCount() > before;
    }

    void ReadRow(Checksum& sum, int row) {
        const int columns = FModel->columnCount();
        for (int column = 0; column < columns; ++column)
            sum.Add(FModel->data(FModel->index(row, column)).toString());
        sum.EndRow();
    }

    std::unique_ptr<QSqlTableModel> FModel;
    std::unique_ptr<QTableView> FView;
};

const ContenderRegistration Registration(30, "qsqltablemodel", [] {
    return std::make_unique<QSqlTableModelContender>();
});

} // namespace

} // namespace bench
