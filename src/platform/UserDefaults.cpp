#include "platform/UserDefaults.h"

#include "platform/Paths.h"

#include <QFile>
#include <QRecursiveMutex>
#include <QSettings>

namespace {

QRecursiveMutex g_mutex;

} // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults instance;
    return instance;
}

QString UserDefaults::filePath() {
    return Paths::preferences() + QStringLiteral("/yuelin.ini");
}

QSettings& UserDefaults::settings() {
    // The root can change between tests; the file follows it.
    const QString path = filePath();
    if (!m_settings || path != m_path) {
        if (m_settings)
            m_settings->sync();
        Paths::makeOwnerOnlyFile(path);
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        m_path = path;
    }
    return *m_settings;
}

bool UserDefaults::hasKey(const QString& key) {
    QMutexLocker lock(&g_mutex);
    return settings().contains(key);
}

QVariant UserDefaults::objectForKey(const QString& key) {
    QMutexLocker lock(&g_mutex);
    return settings().value(key);
}

QString UserDefaults::stringForKey(const QString& key) {
    QMutexLocker lock(&g_mutex);
    if (!settings().contains(key))
        return {};
    const QString value = settings().value(key).toString();
    return value.isNull() ? QStringLiteral("") : value;
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    QMutexLocker lock(&g_mutex);
    // A value set again as it is leaves nothing to write: each start sets the store's keys from its
    // replies, and a file written with nothing changed costs a lock file and a sync to disk.
    QSettings& s = settings();
    if (s.contains(key) && s.value(key) == value)
        return;
    s.setValue(key, value);
}

void UserDefaults::setString(const QString& key, const QString& value) {
    setValue(key, value.isNull() ? QStringLiteral("") : value);
}

bool UserDefaults::boolForKey(const QString& key) {
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") || text.toLongLong() != 0;
    }
    return value.toBool();
}

void UserDefaults::setBool(const QString& key, bool value) {
    setValue(key, value);
}

qint64 UserDefaults::integerForKey(const QString& key) {
    return objectForKey(key).toLongLong();
}

void UserDefaults::setInteger(const QString& key, qint64 value) {
    setValue(key, value);
}

QByteArray UserDefaults::dataForKey(const QString& key) {
    return objectForKey(key).toByteArray();
}

void UserDefaults::setData(const QString& key, const QByteArray& value) {
    setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key) {
    QMutexLocker lock(&g_mutex);
    settings().remove(key);
}

bool UserDefaults::synchronize() {
    QMutexLocker lock(&g_mutex);
    settings().sync();
    QFile::setPermissions(m_path, Paths::kOwnerOnlyFile);
    return settings().status() == QSettings::NoError;
}
