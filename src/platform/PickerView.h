#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <map>
#include <vector>

class PickerViewDataSource;
class PickerViewDelegate;

// Side-by-side wheels of rows with a selection band across the middle. The user turns a wheel by
// clicking a row, with the wheel, or by dragging; it comes to rest on a row and tells the delegate.
class PickerView : public QWidget {
    Q_OBJECT
public:
    explicit PickerView(QWidget* parent = nullptr);
    ~PickerView() override;

    // Neither is owned; both must outlive the picker or be reset first.
    void setDataSource(PickerViewDataSource* dataSource);
    void setDelegate(PickerViewDelegate* delegate);

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);

    int numberOfComponents() const { return static_cast<int>(m_components.size()); }
    int numberOfRowsInComponent(int component) const;
    // -1 while the component has no rows.
    int selectedRowInComponent(int component) const;
    // From code: moves the wheel without telling the delegate.
    void selectRow(int row, int component, bool animated);
    void reloadComponent(int component);
    void reloadAllComponents();
    // The view showing the row, or nullptr when it is not in view.
    QWidget* viewForRow(int row, int component) const;
    // The area of a component's wheel, in the picker's coordinates.
    QRect rectForComponent(int component) const;

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Component {
        QWidget* column = nullptr;
        int rows = 0;
        int width = 0;
        int rowHeight = 0;
        int selected = -1;
        // How far the wheel has turned: rowHeight * row puts that row in the band.
        double offset = 0;
        std::map<int, QPointer<QWidget>> views;
        QPointer<QVariantAnimation> animation;
    };

    int componentAt(QPoint pos) const;
    void readComponent(int component);
    void placeColumns();
    void layoutRows(int component, bool askAgain = false);
    QWidget* makeRowView(int row, int component, QWidget* reusing);
    // Brings the wheel to rest on the row; the delegate hears of it when `fromUser` and the row changed.
    void turnTo(int component, int row, bool animated, bool fromUser, int rowBefore);

    PickerViewDataSource* m_dataSource = nullptr;
    PickerViewDelegate* m_delegate = nullptr;
    int m_rowHeight = 36;
    std::vector<Component> m_components;

    int m_pressedComponent = -1;
    QPoint m_pressPos;
    double m_pressOffset = 0;
    int m_pressRow = -1;
    bool m_dragging = false;
    int m_wheelDelta = 0;
};
