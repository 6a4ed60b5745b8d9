#include "platform/UserDefaults.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRecursiveMutex>
#include <QSettings>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

namespace {

QRecursiveMutex g_mutex;

QVariantMap readSettingsFile(const QString& path) {
    const QSettings file(path, QSettings::IniFormat);
    QVariantMap values;
    for (const QString& key : file.allKeys())
        values.insert(key, file.value(key));
    return values;
}

// INI keeps no types: a number or a boolean comes back from the file as its text.
bool readAsWritten(const QVariantMap& read, const QVariantMap& written) {
    if (read.keys() != written.keys())
        return false;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const QVariant& back = read.value(it.key());
        if (back != it.value() && back.toString() != it.value().toString())
            return false;
    }
    return true;
}

bool syncedToDisk(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
}

bool renamed(const QString& from, const QString& to) {
    // rename(2) replaces the target in one step, where QFile::rename refuses an existing one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// QSettings takes a write the disk cut short for a whole one (it left the file with its first
// bytes, cut inside a value, and reported no error), and an error it did see stays its status for
// the object's life. So each write gets an object of its own, on a file of its own beside the
// settings file, owner-only from its creation; that file is read back from disk under a name no
// QSettings has held (QSettings answers a file it wrote from what it meant to write), and only
// then takes the settings file's place in one step.
bool writeSettingsFile(const QString& path, const QVariantMap& values) {
    QTemporaryFile created(path + QStringLiteral(".XXXXXX"));
    created.setAutoRemove(false);
    if (!created.open())
        return false;
    const QString written = created.fileName();
    const QString checked = written + QStringLiteral(".read");
    created.close();
    const auto failed = [&] {
        QFile::remove(written);
        QFile::remove(checked);
        return false;
    };
    {
        QSettings file(written, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            file.setValue(it.key(), it.value());
        file.sync();
        if (file.status() != QSettings::NoError)
            return failed();
    }
    if (!syncedToDisk(written) || !renamed(written, checked) ||
        !readAsWritten(readSettingsFile(checked), values) || !renamed(checked, path))
        return failed();
    // A write that its process did not live to finish left its files beside the settings file.
    // Their names are matched by hand: a name filter would load and compile a regular expression.
    const QFileInfo settings(path);
    const QDir folder = settings.dir();
    const QString prefix = settings.fileName() + QLatin1Char('.');
    for (const QString& left : folder.entryList(QDir::Files | QDir::Hidden))
        if (left.startsWith(prefix))
            QFile::remove(folder.filePath(left));
    return true;
}

} // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults instance;
    return instance;
}

UserDefaults::UserDefaults() {
    // Read once here so that QSettings' own process-wide state is made before this object, and so
    // outlives it: what is left unwritten is written as the program ends.
    values();
}

UserDefaults::~UserDefaults() {
    QMutexLocker lock(&g_mutex);
    if (m_unwritten)
        writeSettingsFile(m_path, m_values);
}

QString UserDefaults::filePath() {
    return Paths::preferences() + QStringLiteral("/yuelin.ini");
}

QVariantMap& UserDefaults::values() {
    // The root can change between tests; the settings follow it, and what was set for the last
    // root is written to that root's file first.
    const QString path = filePath();
    if (path != m_path) {
        if (m_unwritten)
            writeSettingsFile(m_path, m_values);
        Paths::makeOwnerOnlyFile(path);
        m_values = readSettingsFile(path);
        m_path = path;
        m_unwritten = false;
    }
    return m_values;
}

void UserDefaults::changed() {
    m_unwritten = true;
    // As QSettings did: what is set reaches the file at the next turn of the event loop, where the
    // caller does not write it at once.
    QCoreApplication* app = QCoreApplication::instance();
    if (m_writeScheduled || !app)
        return;
    m_writeScheduled = true;
    QMetaObject::invokeMethod(
        app,
        [this] {
            QMutexLocker lock(&g_mutex);
            m_writeScheduled = false;
            synchronize();
        },
        Qt::QueuedConnection);
}

bool UserDefaults::hasKey(const QString& key) {
    QMutexLocker lock(&g_mutex);
    return values().contains(key);
}

QVariant UserDefaults::objectForKey(const QString& key) {
    QMutexLocker lock(&g_mutex);
    return values().value(key);
}

QString UserDefaults::stringForKey(const QString& key) {
    QMutexLocker lock(&g_mutex);
    const auto found = values().constFind(key);
    if (found == values().cend())
        return {};
    const QString value = found->toString();
    return value.isNull() ? QStringLiteral("") : value;
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    QMutexLocker lock(&g_mutex);
    // A value set again as it is leaves nothing to write: each start sets the store's keys from its
    // replies, and a file written with nothing changed costs a sync to disk.
    QVariantMap& all = values();
    const auto found = all.constFind(key);
    if (found != all.cend() && *found == value)
        return;
    all.insert(key, value);
    changed();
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
    // As QSettings::remove: the key, and the keys of the group it names.
    const QString group = key + QLatin1Char('/');
    const auto removed = values().removeIf([&](const QVariantMap::iterator& entry) {
        return entry.key() == key || entry.key().startsWith(group);
    });
    if (removed > 0)
        changed();
}

bool UserDefaults::synchronize() {
    QMutexLocker lock(&g_mutex);
    QVariantMap& all = values();
    if (!m_unwritten)
        return true;
    if (!writeSettingsFile(m_path, all))
        return false;
    m_unwritten = false;
    return true;
}
