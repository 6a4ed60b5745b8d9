#pragma once

// The web engine lives in a library of its own, opened when the first web page is made: linked into
// the app, its dozens of libraries would be loaded and relocated at every start, for pages that most
// visits never open. This header is all that the app and that library share, so the library needs
// nothing of the app and the app nothing of the engine.
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// What the engine reports about the page it shows.
struct WebPageEvents {
    // Asked for every navigation, of the page and of the frames in it.
    std::function<bool(const QUrl&)> allows;
    // A navigation of the page itself that `allows` refused.
    std::function<void(const QUrl&)> refused;
    std::function<void()> started;
    std::function<void()> finished;
    std::function<void(const QString&)> failed;
};

// One page of the engine. It is a widget that its parent owns; the engine library makes it.
class WebPageEngine {
public:
    virtual ~WebPageEngine() = default;
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
};

// The one function the engine library exports, under kMakeWebPageEngine.
using MakeWebPageEngine = WebPageEngine* (*)(QWidget* parent, WebPageEvents events);
inline constexpr char kMakeWebPageEngine[] = "yl_make_web_page_engine";
