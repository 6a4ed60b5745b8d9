#pragma once

#include <QWidget>

class QLabel;

// One tile of the home screen's service-category strip: the category's icon over its name.
class ServiceCategorySingleView : public QWidget {
    Q_OBJECT
public:
    // An empty or unusable picture URL leaves the placeholder picture.
    ServiceCategorySingleView(const QString& urlString, const QRect& frame, const QString& name,
                              QWidget* parent = nullptr);

    QLabel* serviceImageView() const { return m_serviceImageView; }
    QLabel* serviceNameLabel() const { return m_serviceNameLabel; }

private:
    QLabel* m_serviceImageView;
    QLabel* m_serviceNameLabel;
};
