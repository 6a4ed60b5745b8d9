#pragma once

#include <QString>

class QWidget;

// What a list's notice says with its picture: there is nothing there yet, or the network failed.
enum class ListTip { Empty, NetworkError };

// The notice that lies behind a list while it has no rows to show: a picture of its kind over a
// grey text. Made hidden; the label is named after the view with "Label" appended, the picture
// with "Picture".
QWidget* listTipView(QWidget* parent, const QString& objectName, const QString& text, ListTip kind);
