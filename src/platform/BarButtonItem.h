#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// A button of a navigation bar: a text, an image drawn as it is, or a widget of the screen's own.
// A custom widget handles its own clicks; the action is for the text and image forms.
struct BarButtonItem {
    QString title;
    QPixmap image;
    QPointer<QWidget> customView;
    std::function<void()> action;

    static BarButtonItem withTitle(const QString& title, std::function<void()> action) {
        return {title, {}, {}, std::move(action)};
    }
    static BarButtonItem withImage(const QPixmap& image, std::function<void()> action) {
        return {{}, image, {}, std::move(action)};
    }
    static BarButtonItem withCustomView(QWidget* view) { return {{}, {}, view, {}}; }

    bool isEmpty() const { return title.isEmpty() && image.isNull() && !customView; }
};
