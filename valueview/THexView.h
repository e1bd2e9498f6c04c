#pragma once

#include <QAbstractScrollArea>

class TValueSpool;

/// A hex dump of a spooled value, sixteen bytes a line with their offset and their printable
/// characters. Only the lines on screen are read from the spool, so the view holds a screenful
/// of bytes whatever the value's size.
class THexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int BytesPerLine = 16;

    explicit THexView(QWidget* parent = nullptr);

    /// Shows `spool` (which must outlive the view, or be replaced first); null shows nothing.
    void SetSpool(const TValueSpool* spool);
    /// Line `line` of the dump as it shows.
    QString LineText(qint64 line) const;
    qint64 LineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QString Format(qint64 offset, QByteArrayView bytes);
    void UpdateScrollBar();
    int LineHeight() const;

    const TValueSpool* FSpool = nullptr;
};
