#pragma once

// Told on the GUI thread when the connection status changes.
class ChatConnectionStatusDelegate {
public:
    virtual ~ChatConnectionStatusDelegate() = default;
    virtual void onConnectionStatusChanged(int status) = 0;
};
