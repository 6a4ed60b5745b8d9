#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

// A box with "男" and "女" over the dimmed window. A choice reports 1 (man) or 2 (woman); a tap on
// the dimmed background closes it without one. It deletes itself once it has faded out.
class ChooseSexView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMs = 300;
    static constexpr int kHideMs = 100;

    explicit ChooseSexView(QWidget* parent = nullptr);

    std::function<void(qint64 sex)> chooseSexHandler;
    QWidget* backgroundView;
    QWidget* sexContentView;
    QPushButton* manButton;
    QPushButton* womanButton;

    void show();
    void hide();
    void sexViewTapGestureHandler();
    void chooseManButtonClick();
    void chooseWomanButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDim(double alpha);
    bool m_hiding = false;
};
