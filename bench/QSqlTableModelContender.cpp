// What a Qt developer would write for a table: QSqlTableModel shown in a QTableView.
#include "Contender.h"

#include "QtOdbcConnection.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlTableModel>
#include <QTableView>

#include <memory>
#include <stdexcept>

namespace bench {

namespace {

// Measures the model together with a visible view, so opening includes layout and painting.
// openFirstRows() builds both anew; goToLast() and walkAll() use the same pair and need it to
// exist. Rows fetched by one measurement stay in the model for the next.
class QSqlTableModelContender : public Contender {
public:
    ~QSqlTableModelContender() override { close(); }

    QString name() const override { return QStringLiteral("QSqlTableModel + QTableView"); }

    void connect(const Target& target) override {
        connection_ = std::make_unique<QtOdbcConnection>(target);
        table_ = target.table;
    }

    Checksum openFirstRows(int rows) override {
        screenRows_ = rows;
        // Drops the old view and model first, so no rows fetched earlier are carried over.
        close();
        model_ = std::make_unique<QSqlTableModel>(nullptr, connection_->database());
        model_->setTable(table_);
        if (!model_->select())
            throw std::runtime_error("QSqlTableModel::select: " +
                                     model_->lastError().text().toStdString());
        view_ = std::make_unique<QTableView>();
        view_->setModel(model_.get());
        view_->resize(600, 800);
        view_->show();
        QApplication::processEvents(); // lays out and paints the first page
        Checksum sum;
        // haveRow() fetches more when the first batch is smaller than the screen, and ends the
        // loop early when the table is.
        for (int row = 0; row < rows && haveRow(row); ++row)
            readRow(sum, row);
        return sum;
    }

    Checksum goToLast() override {
        // The model learns the row count only by fetching every row.
        while (fetchMore()) {
        }
        view_->scrollToBottom();
        QApplication::processEvents();
        Checksum sum;
        // With 100 rows and a screen of 30 this reads the indexes 99 down to 70. In an empty table
        // it starts at -1 and reads nothing.
        for (int row = model_->rowCount() - 1; row >= 0 && sum.rows() < quint64(screenRows_); --row)
            readRow(sum, row);
        return sum;
    }

    // After goToLast() every row is in the model already, and the walk only reads data; called
    // before it, the walk fetches as it goes.
    Checksum walkAll() override {
        Checksum sum;
        for (int row = 0; haveRow(row); ++row)
            readRow(sum, row);
        return sum;
    }

    void close() override {
        // The view goes first because it shows the model without owning it.
        view_.reset();
        model_.reset();
    }

    QString notes() const override {
        return QStringLiteral("select(), view of 600x800 shown; last: fetchMore() until "
                              "canFetchMore() is false, scrollToBottom(), the last row's data(); "
                              "walk: data() of every cell, fetchMore() when past the rows fetched");
    }

private:
    int screenRows_ = 0;
    /// Whether the row exists, fetching more rows when it lies past those fetched so far.
    bool haveRow(int row) {
        // One batch may not reach far enough. With 256 rows fetched and row 600 asked for, the
        // loop goes on until the count exceeds 600 or the rows run out.
        while (row >= model_->rowCount()) {
            if (!fetchMore())
                return false;
        }
        return true;
    }

    /// Fetches the next rows; false when there are none.
    bool fetchMore() {
        if (!model_->canFetchMore())
            return false;
        // fetchMore() of the model returns nothing, so the growth of the row count is the only
        // sign that it worked.
        const int before = model_->rowCount();
        model_->fetchMore();
        // No new rows while the model still promises some points to an error. Returning false
        // would make it look like the end of the table and give a checksum of too few rows.
        if (model_->rowCount() == before && model_->canFetchMore())
            throw std::runtime_error("QSqlTableModel::fetchMore fetched nothing: " +
                                     model_->lastError().text().toStdString());
        // Also false when the last batch had ended exactly at the table's end and this attempt
        // found nothing more.
        return model_->rowCount() > before;
    }

    void readRow(Checksum& sum, int row) {
        const int columns = model_->columnCount();
        for (int column = 0; column < columns; ++column)
            sum.add(model_->data(model_->index(row, column)).toString());
        sum.endRow();
    }

    // Declared before the model and the view, so it is destroyed after them.
    std::unique_ptr<QtOdbcConnection> connection_;
    QString table_;
    std::unique_ptr<QSqlTableModel> model_;
    std::unique_ptr<QTableView> view_;
};

const ContenderRegistration registration(30, "qsqltablemodel", [] {
    return std::make_unique<QSqlTableModelContender>();
});

} // namespace

} // namespace bench
