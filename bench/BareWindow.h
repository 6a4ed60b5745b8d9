#pragma once

// The window both start yardsticks show, so that they differ only in what they do besides: one
// phone-sized window with one Chinese label.
#include <QLabel>

inline void showBareWindow(QLabel& label) {
    label.setText(QStringLiteral("悦邻"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(375, 667);
    label.show();
}
