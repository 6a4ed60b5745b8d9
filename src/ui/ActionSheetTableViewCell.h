#pragma once

#include <QWidget>

class QLabel;

// One row of the action sheet: its title across the row and a hairline along its bottom edge.
class ActionSheetTableViewCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;

    explicit ActionSheetTableViewCell(QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    QLabel* lineLabel() const { return m_lineLabel; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_label;
    QLabel* m_lineLabel;
};
