#pragma once

#include <QColor>
#include <QWidget>

// A row of dots, one per page, with the current page's dot in its own colour.
class PageControl : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int count);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    QColor pageIndicatorTintColor() const { return m_pageColor; }
    void setPageIndicatorTintColor(const QColor& color);
    QColor currentPageIndicatorTintColor() const { return m_currentColor; }
    void setCurrentPageIndicatorTintColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_numberOfPages = 0;
    int m_currentPage = 0;
    QColor m_pageColor{255, 255, 255, 128};
    QColor m_currentColor{Qt::white};
};
