#pragma once

#include <QObject>
#include <QStringList>

// Stands in for the home screen, which hears the end of the add-to-cart flight.
class FlightListener : public QObject {
    Q_OBJECT
public:
    QStringList stopped;
    Q_INVOKABLE void animationDidStop(const QString& name, bool finished) {
        if (finished)
            stopped << name;
    }
};
