#pragma once

#include <QLabel>

// A picture clipped to rounded corners, as a view with a corner radius that clips its content.
class RoundImageView final : public QLabel {
    Q_OBJECT
public:
    explicit RoundImageView(int cornerRadius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_cornerRadius;
};
