#pragma once

#include "ui/SpringPopupView.h"

#include <functional>

class ParagraphLabel;
class QLabel;
class QPushButton;

// A centred question with two buttons, or a notice with one when the right text is empty; a
// heading in bold may stand above the text. It reports the tapped button (0 left, 1 right) once,
// then fades out. It deletes itself after it hides unless the screen keeps it
// (setDeletesOnHide(false)) to show it again.
class VLAlertView : public SpringPopupView {
    Q_OBJECT
public:
    static constexpr int kBoxWidth = 270;
    static constexpr int kButtonHeight = 44;

    VLAlertView(const QString& title, const QString& leftText, const QString& rightText,
                QWidget* parent = nullptr);

    std::function<void(int)> buttonClick;
    void setButtonClick(std::function<void(int)> block) { buttonClick = std::move(block); }

    void setTitle(const QString& title);
    // An empty heading shows none.
    void setHeading(const QString& heading);
    void show();
    void hide();

    void leftButtonClick();
    void rightButtonClick();

private:
    void report(int button);
    void layOutBox();

    QLabel* m_headingLabel;
    ParagraphLabel* m_titleLabel;
    QLabel* m_lineView;
    QLabel* m_lineHLabel;
    QPushButton* m_leftButton;
    QPushButton* m_rightButton;
    bool m_oneButton = false;
    bool m_reported = false;
};
