#pragma once

#include <QWidget>

class QLabel;

// One tile of the home screen's service-category strip: the category's icon over its name. In a
// launch, a tile out of sight (the strip's second page) gets its icon and name once the first
// frame is out; until then both are null.
class ServiceCategorySingleView : public QWidget {
    Q_OBJECT
public:
    // Where the name ends, from the tile's top: below it the tile is empty.
    static constexpr int kNameBottom = 82;

    // An empty or unusable picture URL leaves the placeholder picture.
    ServiceCategorySingleView(const QString& urlString, const QRect& frame, const QString& name,
                              QWidget* parent = nullptr);

    QLabel* serviceImageView() const { return m_serviceImageView; }
    QLabel* serviceNameLabel() const { return m_serviceNameLabel; }

private:
    void makeParts(const QString& urlString, const QString& name);

    QLabel* m_serviceImageView = nullptr;
    QLabel* m_serviceNameLabel = nullptr;
};
