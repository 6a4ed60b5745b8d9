#include "platform/UserDefaults.h"

#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRecursiveMutex>
#include <QSettings>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>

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
bool heldAsGiven(const QVariant& back, const QVariant& given) {
    return back == given || back.toString() == given.toString();
}

// A string as QSettings' INI file holds it: a lone UTF-16 surrogate (what JSON's "\uD83C" yields)
// has no UTF-8 form, and the file would hold a replacement character or nothing in its place. It
// becomes U+FFFD as it is set, so that what is kept in memory is what the file keeps.
QString holdable(const QString& text) {
    const auto lone = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    if (lone == text.cend())
        return text;
    QString held;
    held.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            held += c;
            held += text.at(++i);
        } else {
            held += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return held;
}

bool renamed(const QString& from, const QString& to) {
    // rename(2) replaces the target in one step, where QFile::rename refuses an existing one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// QSettings takes a write the disk cut short for a whole one (it leaves the file with its first
// bytes, cut inside a value or after a line, and reports no error), and an error it did see stays
// its status for the object's life. So each write gets an object of its own, on a draft of its own
// beside the settings file, owner-only from its creation. The draft is read back from disk under a
// name no QSettings has held (QSettings answers a file it wrote from what it meant to write): it is
// whole when it holds every key and ends its last line. Its bytes then replace the settings file
// whole (through a link at its path), and the draft goes. The settings' folder is held for the
// whole write (StagingHold): the draft and the files QSettings makes beside it bear the writer's
// mark, and the removal of what killed writes left must pass them over.
//
// A value the file holds otherwise than given (a text that begins with a byte order mark comes back
// without it) does not make the write fail: a later write would fail with it again for as long as
// the value is kept. Memory takes what the file holds instead.
bool writeSettingsFile(const QString& path, QVariantMap& values) {
    const StagingHold hold(QFile::encodeName(QFileInfo(path).path()));
    QTemporaryFile created(stagedFilePrefix(path) + QStringLiteral("XXXXXX"));
    created.setAutoRemove(false);
    if (!created.open())
        return false;
    const QString draft = created.fileName();
    const QString checked = draft + QStringLiteral(".read");
    created.close();
    const auto failed = [&] {
        QFile::remove(draft);
        QFile::remove(checked);
        return false;
    };
    {
        QSettings file(draft, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            file.setValue(it.key(), it.value());
        file.sync();
        if (file.status() != QSettings::NoError)
            return failed();
    }
    if (!renamed(draft, checked))
        return failed();
    QByteArray bytes;
    {
        QFile file(checked);
        if (!file.open(QIODevice::ReadOnly))
            return failed();
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return failed();
    }
    const QVariantMap read = readSettingsFile(checked);
    if (read.keys() != values.keys() || (values.isEmpty() ? !bytes.isEmpty() : !bytes.endsWith('\n')))
        return failed();
    if (!writeWholeFile(path, bytes, Paths::kOwnerOnlyFile))
        return failed();
    QFile::remove(checked);
    for (auto it = values.begin(); it != values.end(); ++it)
        if (const QVariant& back = read.value(it.key()); !heldAsGiven(back, it.value()))
            it.value() = back;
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
    setValue(key, value.isNull() ? QStringLiteral("") : holdable(value));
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

void UserDefaults::setObject(const QString& key, const QVariant& value) {
    if (!value.isValid())
        removeObjectForKey(key);
    else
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
