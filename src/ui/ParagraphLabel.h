#pragma once

#include <QTextDocument>
#include <QWidget>

// Plain text in centred lines with extra space between them, which a QLabel cannot do without
// turning the text into markup.
class ParagraphLabel : public QWidget {
    Q_OBJECT
public:
    explicit ParagraphLabel(QWidget* parent = nullptr);

    QString text() const { return m_document.toPlainText(); }
    void setText(const QString& text);
    void setLineSpacing(double spacing);
    void setTextColor(const QColor& color);
    // Makes the label as tall as its text needs at the given width.
    void sizeToFitWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void format();

    QTextDocument m_document;
    double m_lineSpacing = 0;
    QColor m_textColor{Qt::black};
};
