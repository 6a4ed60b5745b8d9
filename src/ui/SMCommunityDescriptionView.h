#pragma once

#include <QScrollArea>
#include <QString>

class QLabel;
class QPushButton;

// A white full-screen page with a community's or a shop's notice and a close button. A notice
// that fits is centred on the page; a longer one scrolls, starting at its first line. Screens make
// it with the window's bounds on the window's overlay layer, so that it covers the bars too, and
// show it; closing it deletes it.
class SMCommunityDescriptionView : public QScrollArea {
    Q_OBJECT
public:
    SMCommunityDescriptionView(const QRect& frame, const QString& content, QWidget* parent = nullptr);

    QLabel* descriptionLabel() const { return m_descriptionLabel; }
    // Only kept: the page shows the text it was made with.
    QString descriptionString;
    void setDescriptionString(const QString& text) { descriptionString = text; }

    void closeTheView();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    QWidget* m_page;
    QLabel* m_descriptionLabel;
    QPushButton* m_closeButton;
};
