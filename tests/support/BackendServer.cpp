#include "BackendServer.h"

BackendServer::BackendServer() {
    DevServerOptions options;
    options.port = 0;
    options.dataDir = m_dir.path();
    options.smsCode = QString::fromLatin1(kSmsCode);
    options.quiet = true;
    m_server = std::make_unique<DevServer>(options);
    m_running = m_dir.isValid() && m_server->start();
}

BackendServer::~BackendServer() {
    m_server->stop();
}
