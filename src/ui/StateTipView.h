#pragma once

class QString;
class QWidget;

// The hidden picture-and-text view a list page lays under its table for an empty list or a failed
// first load; it shows through while the table is clear.
QWidget* makeStateTipView(QWidget* parent, const QString& objectName, const QString& text);
