#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class ServiceCategoryHeadView;
class ServiceCategoryModel;
class ServiceCountField;
class ServiceCountStepper;

// What a catalogue section header reports. The texts are the quantity shown before the change.
class CategoryHeadViewDelegate {
public:
    virtual ~CategoryHeadViewDelegate() = default;
    // The header's isOpen has already been turned over.
    virtual void headViewClickInShowMoreButton(ServiceCategoryHeadView& headView, QPushButton* button) = 0;
    virtual void headViewClickInCountAddButton(ServiceCategoryHeadView& headView, QPushButton* button,
                                               const QString& content) = 0;
    virtual void headViewClickInCountReduceButton(ServiceCategoryHeadView& headView, QPushButton* button,
                                                  const QString& content) = 0;
    virtual void headViewBeginInputWithContent(ServiceCategoryHeadView& headView, const QString& content) = 0;
    virtual void headViewEndInputWithContent(ServiceCategoryHeadView& headView, const QString& content) = 0;
};

// The header of one catalogue section. A section without items is ordered itself and shows its
// price and a stepper; a section with items shows the toggle that opens them instead.
class ServiceCategoryHeadView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;

    explicit ServiceCategoryHeadView(QWidget* parent = nullptr);

    // Not owned; the catalogue outlives its headers.
    CategoryHeadViewDelegate* delegate = nullptr;
    int section = 0;
    bool isOpen = false;

    void fillHeadViewWithModel(const ServiceCategoryModel& model);

    QLabel* serviceImageView() const { return m_serviceImageView; }
    QLabel* serviceNameLabel() const { return m_serviceNameLabel; }
    QLabel* serviceSinglePriceLabel() const { return m_serviceSinglePriceLabel; }
    QPushButton* showMoreButton() const { return m_showMoreButton; }
    ServiceCountStepper* countOperatorView() const { return m_countOperatorView; }
    ServiceCountField* inputCountTF() const;

    void showMore();

private:
    QLabel* m_serviceImageView;
    QLabel* m_serviceNameLabel;
    QLabel* m_serviceSinglePriceLabel;
    QPushButton* m_showMoreButton;
    ServiceCountStepper* m_countOperatorView;
};
