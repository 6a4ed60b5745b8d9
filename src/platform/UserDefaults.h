#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

// Typed persistent settings by key, in an INI file under Paths::preferences(). The file is
// owner-only (0600): it holds the session cookie and the chat token.
class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();

    bool hasKey(const QString& key);
    // A null QString when the key is absent; an empty one when it holds "".
    QString stringForKey(const QString& key);
    void setString(const QString& key, const QString& value);
    bool boolForKey(const QString& key);
    void setBool(const QString& key, bool value);
    qint64 integerForKey(const QString& key);
    void setInteger(const QString& key, qint64 value);
    QByteArray dataForKey(const QString& key);
    void setData(const QString& key, const QByteArray& value);
    QVariant objectForKey(const QString& key);
    void removeObjectForKey(const QString& key);
    bool synchronize();

    QString filePath();

private:
    UserDefaults() = default;
    QSettings& settings();
    void setValue(const QString& key, const QVariant& value);

    std::unique_ptr<QSettings> m_settings;
    QString m_path;
};
