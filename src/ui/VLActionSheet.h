#pragma once

#include "platform/WindowOverlay.h"

#include <QColor>
#include <QStringList>
#include <functional>

class QPushButton;

// A sheet of rows that slides up from the bottom edge above a cancel button. A row reports its
// index, the cancel button the number of rows; a tap on the dimmed background closes the sheet
// without an answer. It answers at most once and deletes itself once it has slid away.
class VLActionSheet : public WindowOverlay {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;
    static constexpr int kShowMs = 300;
    static constexpr int kHideMs = 200;

    VLActionSheet(const QStringList& buttonTitles, const QColor& titlesColor, QWidget* parent = nullptr);

    std::function<void(int)> buttonClickIndexHandler;
    void setButtonClickIndexHandler(std::function<void(int)> handler) {
        buttonClickIndexHandler = std::move(handler);
    }

    const QStringList& buttonTitles() const { return m_buttonTitles; }
    QColor color() const { return m_color; }
    double bottomViewHeight() const { return m_bottomViewHeight; }

    void show();
    void cancel();
    void cancelButtonClick();
    void backgroundViewTapGesture();
    void didSelectRowAtIndex(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void report(int index);

    QStringList m_buttonTitles;
    QColor m_color;
    double m_bottomViewHeight;
    QWidget* m_tableView;
    QPushButton* m_cancelButton;
    bool m_answered = false;
    bool m_backgroundPressed = false;
};
