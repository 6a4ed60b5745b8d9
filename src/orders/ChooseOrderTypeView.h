#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QVariantAnimation;

// The drop-down under the hub's title that switches between store and service orders. Each
// opening makes a new one; it removes itself once it has slid away.
class ChooseOrderTypeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;
    static constexpr int kHiddenTop = -100;

    explicit ChooseOrderTypeView(qint64 orderType, QWidget* parent = nullptr);

    // Runs with 1 (store orders) or 2 (service orders) when a row is tapped.
    std::function<void(qint64)> chooseOrderTypeHandler;
    void setChooseOrderTypeHandler(std::function<void(qint64)> handler) {
        chooseOrderTypeHandler = std::move(handler);
    }
    // Runs as soon as the view starts to hide.
    std::function<void()> hideHandler;
    void setHideHandler(std::function<void()> handler) { hideHandler = std::move(handler); }

    void showToSuperView(QWidget* superView);
    void hide();
    // Marks the row of a kind: 1 the store row, anything else the service row.
    void chooseOrderType(qint64 orderType);

    void chooseSupermarketOrder();
    void chooseServiceOrder();
    void backgroundViewTapGesture();

    QWidget* topView;
    QPushButton* backgroundView;
    QPushButton* supermarketView;
    QLabel* supermarketLabel;
    QLabel* supermarketImageView;
    QPushButton* serviceView;
    QLabel* serviceLabel;
    QLabel* serviceImageView;

private:
    void setPanelTop(int top, double backgroundAlpha);

    bool m_hiding = false;
    QPointer<QVariantAnimation> m_animation;
};
