#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

// "确定删除该内容？" over the dimmed window. Either button takes the question away first and then
// runs its block; the page sets both blocks before each showing.
class DeleteServiceTipMessageView : public QWidget {
    Q_OBJECT
public:
    explicit DeleteServiceTipMessageView(const QRect& frame, QWidget* parent = nullptr);

    std::function<void()> block;
    std::function<void()> uBlock;

    // Over the app's window.
    void showInWindow();

    void sure();
    void cancelTheOperation();

    QPushButton* sureButton() const { return m_sureButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_panel;
    QPushButton* m_sureButton;
    QPushButton* m_cancelButton;
};
