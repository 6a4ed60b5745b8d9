#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Typed persistent settings by key, in an INI file under Paths::preferences(). The file is
// owner-only (0600): it holds the session cookie and the chat token.
class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();
    // What was set and not yet written goes to the file as the program ends.
    ~UserDefaults();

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
    // Sets a value as objectForKey gave it, whatever its type; the invalid value of an absent key
    // takes the key away.
    void setObject(const QString& key, const QVariant& value);
    void removeObjectForKey(const QString& key);
    // Writes what was set since the last write. True once the whole file is on disk in place of
    // the previous one; a write the disk refuses or cuts short leaves the previous file as it was
    // and returns false, and the next write (this call, or the one the event loop makes after a
    // change) tries again.
    bool synchronize();

    QString filePath();

private:
    UserDefaults();
    QVariantMap& values();
    void setValue(const QString& key, const QVariant& value);
    void changed();

    QVariantMap m_values;
    QString m_path;
    // Set since the last write that reached the disk.
    bool m_unwritten = false;
    bool m_writeScheduled = false;
};
