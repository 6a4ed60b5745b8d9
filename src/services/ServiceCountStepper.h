#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class ServiceCountField;

// Minus, the quantity and plus. The stepper keeps only the text: it refuses plus at "999" (and,
// when asked to, minus at "0") with the failure text, otherwise reports the change with the text
// shown before it and then shows the new number. Whoever reports to a delegate listens here.
class ServiceCountStepper : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximum = 999;

    // `refusesBelowZero`: minus at "0" is refused with "数量为0".
    explicit ServiceCountStepper(bool refusesBelowZero, QWidget* parent = nullptr);

    ServiceCountField* inputCountTF() const { return m_inputCountTF; }
    QWidget* countShowView() const { return m_countShowView; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* reduceButton() const { return m_reduceButton; }

    QString text() const;
    void setCount(qint64 count);
    void setText(const QString& text);

    void countAdd();
    void countReduce();

signals:
    void added(QPushButton* button, const QString& content);
    void reduced(QPushButton* button, const QString& content);
    void beginInput(const QString& content);
    void endInput(const QString& content);

private:
    bool m_refusesBelowZero;
    QPushButton* m_reduceButton;
    QPushButton* m_addButton;
    QWidget* m_countShowView;
    ServiceCountField* m_inputCountTF;
};

// The catalogue row and the confirmation row each hand their stepper's events to a delegate of
// their own, whose plus and minus operations differ only in name; both share the input ones.
template <typename Cell, typename Delegate>
void forwardStepperToDelegate(ServiceCountStepper* stepper, Cell* cell,
                              void (Delegate::*added)(Cell&, QPushButton*, const QString&),
                              void (Delegate::*reduced)(Cell&, QPushButton*, const QString&)) {
    auto forward = [cell](auto operation, auto... arguments) {
        if (cell->delegate)
            (cell->delegate->*operation)(*cell, arguments...);
    };
    QObject::connect(
        stepper, &ServiceCountStepper::added, cell,
        [forward, added](QPushButton* button, const QString& content) { forward(added, button, content); });
    QObject::connect(stepper, &ServiceCountStepper::reduced, cell,
                     [forward, reduced](QPushButton* button, const QString& content) {
                         forward(reduced, button, content);
                     });
    QObject::connect(stepper, &ServiceCountStepper::beginInput, cell, [forward](const QString& content) {
        forward(&Delegate::cellBeginInputWithContent, content);
    });
    QObject::connect(stepper, &ServiceCountStepper::endInput, cell, [forward](const QString& content) {
        forward(&Delegate::cellEndInputWithContent, content);
    });
}
