#pragma once

#include <QLabel>

// A portrait picture, its corners rounded by the radius (half the side makes it round).
class ChatPortraitView : public QLabel {
    Q_OBJECT
public:
    explicit ChatPortraitView(QWidget* parent = nullptr);

    int cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(int radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_cornerRadius = 0;
};
