#pragma once

// Chatting with the store's staff in a test: the staff's console (chat-staff) as a process of its
// own, as the staff run it, and a picture sent from the album of an open chat screen.
#include "platform/ImagePicker.h"
#include "platform/chat/ChatConversationViewController.h"
#include "platform/chat/ChatPluginBoardView.h"
#include "platform/chat/ChatSessionInputBarControl.h"
#include "support/UiTest.h"

#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QString>

class StaffConsole {
public:
    ~StaffConsole() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("/quit\n");
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    // Signs in as the shop with its line of the tokens file; true once the console says so.
    bool start(quint16 chatPort, const QString& shop, const QString& tokens) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VL_CHAT_HOST", QStringLiteral("127.0.0.1:%1").arg(chatPort));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(YL_CHAT_STAFF_PATH, {"--as", shop, "--tokens", tokens});
        return said(QStringLiteral("Connected as ") + shop);
    }
    // Waits until the console has printed the text.
    bool said(const QString& text) {
        return ui_test::waitFor(
            [&] {
                m_output += QString::fromUtf8(m_process.readAll());
                return m_output.contains(text);
            },
            10000);
    }
    void type(const QString& line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }
    const QString& output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};

// A plain 300 × 150 picture saved as the file.
inline bool savePicture(const QString& file) {
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    return picture.save(file);
}

// The customer picks the file from the album of the open chat screen.
inline void sendFromAlbum(ChatConversationViewController* chat, const QString& file) {
    ImagePicker::setChooser([file](QWidget*) { return file; });
    ui_test::click(chat->chatSessionInputBarControl()->additionalButton());
    ui_test::click(chat->pluginBoardView()->itemAt(0));
}
