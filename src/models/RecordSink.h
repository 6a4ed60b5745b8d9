#pragma once

#include "models/RecordValue.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

class FatherModel;

// A changeable list of records held by reference: whoever holds it and changes it changes the
// list of every record that holds it. A null list is "no list", distinct from an empty one.
template <class T> using RecordList = std::shared_ptr<QList<std::shared_ptr<T>>>;

template <class T> RecordList<T> makeRecordList() {
    return std::make_shared<QList<std::shared_ptr<T>>>();
}

// Puts fresh records in the held list itself rather than a new one, so that every screen holding
// the list sees them; a held "no list" becomes a list.
template <class T> void replaceRecords(RecordList<T>& held, const RecordList<T>& fresh) {
    if (held && held == fresh)
        return;
    if (!held)
        held = makeRecordList<T>();
    held->clear();
    if (fresh)
        held->append(*fresh);
}

// Where the records read straight from a reply's text land (see ReplyDecoder.h): one sink per
// record type, which a record's list fields use too, so that a list inside a record is read
// into its records as the list around it is.
namespace ReplyDecoder {

// The reply keys of one record type.
class KeyIndex {
public:
    KeyIndex(std::vector<std::string> keys, std::vector<bool> keepsJson);
    // The key's slot, or -1. Records of a list mostly give their keys in one order, so the slot
    // after `previous` is tried first.
    int find(std::string_view key, int previous) const;
    bool keepsJson(int slot) const { return m_keepsJson[size_t(slot)]; }
    const std::string& key(int slot) const { return m_keys[size_t(slot)]; }
    int size() const { return int(m_keys.size()); }

private:
    std::vector<std::string> m_keys;
    std::vector<bool> m_keepsJson;
    std::unordered_map<std::string_view, int> m_slots;
};

// Receives the records of a list as they are read.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual const KeyIndex& keys() const = 0;
    // Whether keys without a slot reach the record too (with arrays and objects kept as JSON).
    virtual bool takesOtherKeys() const = 0;
    virtual void begin() = 0;
    // Where the key's value is to be read: slot is -1 for a key without one. The value is read
    // straight into the place, so that a field's value is neither made nor moved anew per record.
    virtual ReplyValue& field(int slot, std::string_view key) = 0;
    virtual void end() = 0;
    // Where the array of the slot's key is read as records, when its field is a list; its
    // records are then the value's `records`.
    virtual RecordSink* nested(int slot) {
        (void)slot;
        return nullptr;
    }
    // Whether any slot is a list field, so that records without one are read without asking.
    virtual bool hasLists() const { return false; }
    // A nested list: started afresh before its array is read, and taken once it has been.
    virtual void startList() = 0;
    virtual std::shared_ptr<void> takeList() = 0;

    // Where the value of a key with a slot is read: the same place as field(slot, key) gives,
    // found without a call through the record type at every field.
    ReplyValue& slotField(int slot) {
        ReplyValue& value = m_slotValues[size_t(slot)];
        value.memo = &m_slotMemos[size_t(slot)];
        m_slotPresent[size_t(slot)] = true;
        return value;
    }

    // Per place in a record: the key found there last and its slot. Records of a list mostly
    // give their keys in one order, so the key in the same place of the record before tells the
    // slot; each sink keeps its own, as a list inside a record has keys of its own.
    std::vector<std::pair<std::string_view, int>> order;

protected:
    // Per slot, pointed at by begin(): the value read, its texts' memo, and whether it was given.
    ReplyValue* m_slotValues = nullptr;
    TextMemo* m_slotMemos = nullptr;
    bool* m_slotPresent = nullptr;
};

// The record base through which a simple record is filled: named through the record type, so
// that the sink can be declared before that base is complete.
template <class T> struct SimpleBase { using type = FatherModel; };

// A record of either family filled from the values of one reply object.
template <class T> class Sink final : public RecordSink {
public:
    RecordList<T> list = makeRecordList<T>();

    const KeyIndex& keys() const override { return shape().index; }
    bool takesOtherKeys() const override { return kSimple; }

    RecordSink* nested(int slot) override {
        const auto& make = shape().listSinks[size_t(slot)];
        if (!make)
            return nullptr;
        if (m_nested.empty())
            m_nested.resize(shape().listSinks.size());
        auto& sink = m_nested[size_t(slot)];
        if (!sink)
            sink = make();
        return sink.get();
    }

    bool hasLists() const override { return shape().hasLists; }

    void startList() override { list = makeRecordList<T>(); }
    std::shared_ptr<void> takeList() override { return std::exchange(list, nullptr); }

    void begin() override {
        m_record = std::make_shared<T>();
        const auto slotCount = size_t(shape().index.size());
        if (m_values.size() != slotCount) {
            m_present = std::make_unique<bool[]>(slotCount);
            m_values.resize(slotCount);
            m_memos.resize(slotCount);
            m_slotValues = m_values.data();
            m_slotMemos = m_memos.data();
            m_slotPresent = m_present.get();
        }
        std::fill_n(m_slotPresent, slotCount, false);
        m_others.clear();
    }

    // A key given twice: the last value counts, as in the document.
    ReplyValue& field(int slot, std::string_view key) override {
        if (slot >= 0)
            return slotField(slot);
        m_others.push_back({key, ReplyValue()});
        return m_others.back().value;
    }

    void end() override {
        if constexpr (kSimple)
            fillSimple();
        else
            fillMapped();
        list->append(std::move(m_record));
    }

private:
    static constexpr bool kSimple = std::is_base_of_v<FatherModel, T>;

    struct Shape {
        KeyIndex index;
        // Mapped records: per table entry, the slot of its key. Simple records: per slot, the
        // first table entry of that name, the one a key of the name fills; and the slots in the
        // order of their keys.
        std::vector<int> slotOf;
        std::vector<int> entryOf;
        std::vector<int> sorted;
        // Per slot: the sink of the list field that alone takes the key's value, if any.
        std::vector<std::function<std::unique_ptr<RecordSink>()>> listSinks;
        bool hasLists = false;
    };

    struct Other {
        std::string_view key;
        ReplyValue value;
    };

    static Shape makeShape() {
        std::vector<std::string> keys;
        std::vector<bool> keepsJson;
        std::vector<int> slotOf;
        std::vector<int> entryOf;
        auto add = [&](const QString& key, bool json) {
            const std::string utf8 = key.toStdString();
            const auto found = std::find(keys.begin(), keys.end(), utf8);
            if (found != keys.end()) {
                keepsJson[size_t(found - keys.begin())] = keepsJson[size_t(found - keys.begin())] || json;
                return int(found - keys.begin());
            }
            keys.push_back(utf8);
            keepsJson.push_back(json);
            return int(keys.size() - 1);
        };
        if constexpr (kSimple) {
            const auto& table = T().propertyTable();
            for (size_t i = 0; i < table.size(); ++i) {
                if (add(table[i].name, table[i].keepsJson) == int(entryOf.size()))
                    entryOf.push_back(int(i));
            }
        } else {
            for (const auto& property : T::keyTable())
                slotOf.push_back(add(property.key, property.keepsJson));
        }
        std::vector<int> sorted(keys.size());
        for (size_t i = 0; i < sorted.size(); ++i)
            sorted[i] = int(i);
        std::sort(sorted.begin(), sorted.end(),
                  [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        // A key that also fills another field keeps its array as JSON for both.
        std::vector<std::function<std::unique_ptr<RecordSink>()>> listSinks(keys.size());
        std::vector<int> takers(keys.size(), 0);
        auto noteTaker = [&](const auto& property) {
            const auto found = std::find(keys.begin(), keys.end(), property.key.toStdString());
            const auto slot = size_t(found - keys.begin());
            if (++takers[slot] == 1)
                listSinks[slot] = property.listSink;
            else
                listSinks[slot] = nullptr;
        };
        if constexpr (kSimple) {
            // A simple record fills a field by its name; the first field of a name takes it.
            for (size_t slot = 0; slot < entryOf.size(); ++slot)
                listSinks[slot] = T().propertyTable()[size_t(entryOf[slot])].listSink;
        } else {
            for (const auto& property : T::keyTable())
                noteTaker(property);
        }
        const bool hasLists =
            std::any_of(listSinks.begin(), listSinks.end(), [](const auto& make) { return bool(make); });
        return {KeyIndex(std::move(keys), std::move(keepsJson)),
                std::move(slotOf),
                std::move(entryOf),
                std::move(sorted),
                std::move(listSinks),
                hasLists};
    }

    static const Shape& shape() {
        static const Shape instance = makeShape();
        return instance;
    }

    // Every entry of the key table in its order, each from its key's value, as the mapper does.
    void fillMapped() {
        const auto& table = T::keyTable();
        const auto& slotOf = shape().slotOf;
        for (size_t i = 0; i < table.size(); ++i) {
            const int slot = slotOf[i];
            if (m_present[size_t(slot)])
                table[i].read(*m_record, m_values[size_t(slot)]);
        }
    }

    // A simple record sees its keys in the document's order, which is sorted. Keys that name a
    // field fill distinct fields, so only their place among the other keys matters: a record's
    // own key handler may fill a field that a key of its name fills too.
    void fillSimple() {
        typename SimpleBase<T>::type& record = *m_record;
        const auto& table = record.propertyTable();
        const auto& entryOf = shape().entryOf;
        const auto& sorted = shape().sorted;
        // Most records have one such key or none, and sorting takes a buffer even for one.
        if (m_others.size() > 1)
            std::stable_sort(m_others.begin(), m_others.end(),
                             [](const Other& a, const Other& b) { return a.key < b.key; });
        size_t next = 0;
        auto fillBefore = [&](size_t rank) {
            for (; next < rank; ++next) {
                const auto slot = size_t(sorted[next]);
                if (m_present[slot])
                    table[size_t(entryOf[slot])].read(record, m_values[slot]);
            }
        };
        for (size_t i = 0; i < m_others.size(); ++i) {
            if (i + 1 < m_others.size() && m_others[i + 1].key == m_others[i].key)
                continue;
            const OtherKey& other = otherKey(m_others[i].key);
            fillBefore(other.rank);
            record.readValueForUndefinedKey(m_others[i].value, other.text);
        }
        fillBefore(sorted.size());
    }

    // A key without a slot: its text, and how many slots have keys before it.
    struct OtherKey {
        std::string utf8;
        QString text;
        size_t rank = 0;
    };

    // The records of a list mostly give the same keys: each is made a QString once. A reply of
    // ever new keys makes each anew once the few remembered are taken.
    const OtherKey& otherKey(std::string_view key) {
        for (const OtherKey& known : m_otherKeys) {
            if (known.utf8 == key)
                return known;
        }
        const KeyIndex& index = shape().index;
        const auto& sorted = shape().sorted;
        const auto before = std::partition_point(sorted.begin(), sorted.end(),
                                                 [&](int slot) { return index.key(slot).compare(key) < 0; });
        if (m_otherKeys.size() == kOtherKeysKept)
            m_otherKeys.pop_back();
        m_otherKeys.insert(m_otherKeys.begin(),
                           {std::string(key), QString::fromUtf8(key.data(), qsizetype(key.size())),
                            size_t(before - sorted.begin())});
        return m_otherKeys.front();
    }

    static constexpr size_t kOtherKeysKept = 16;

    std::shared_ptr<T> m_record;
    std::vector<ReplyValue> m_values;
    // Per slot: equal values of a key share their text across the records of the list.
    std::vector<TextMemo> m_memos;
    std::vector<OtherKey> m_otherKeys;
    std::unique_ptr<bool[]> m_present;
    std::vector<Other> m_others;
    // Per slot of a list field: the sink its arrays are read into, made with the first.
    std::vector<std::unique_ptr<RecordSink>> m_nested;
};

} // namespace ReplyDecoder
