#pragma once

#include <QJsonValue>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TextMemo;

// One value of a reply read straight from its text, without building the document: a scalar as
// the parser found it, an array or object only as QJsonValue and only where a field asked for it.
// A number is kept as the JSON document would keep it: `whole` when it is an integer of 64 bits
// (written as one, or a double with no fraction inside the range), else as the double.
struct ReplyValue {
    enum class Kind : quint8 { Null, Bool, Number, Text, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    bool whole = false;
    qint64 integer = 0;
    double number = 0;
    // UTF-8, escapes resolved; lives as long as the decoding that made it.
    std::string_view text;
    // Arrays and objects that were kept; otherwise null.
    QJsonValue json;
    // An array read straight into the records of a list field (a RecordList of the field's
    // type); otherwise null.
    std::shared_ptr<void> records;
    // Where the field's last text is kept, so that a value equal to the last gives the same
    // text; none when every value is converted afresh.
    TextMemo* memo = nullptr;

    QJsonValue toJsonValue() const;
};

// The texts of one field's last few values in a list of records. Lists repeat a field's values
// from record to record (the shop, the category, a handful of prices), not always one after the
// other; records that share a text share its storage, so a large reply neither allocates nor frees
// a copy per record.
//
// A field that has differed from every kept value in each of many records running (a name, a
// picture) is taken to differ in the rest of the list too: its texts are then made without
// comparing and keeping each, which would only cost a copy and two reference counts per record.
// A memo serves one reading of a reply and must not outlive it.
class TextMemo {
public:
    // The value's text (a text or a number, as RecordValue::text makes it).
    QString text(const ReplyValue& value);

private:
    struct Kept {
        ReplyValue::Kind kind = ReplyValue::Kind::Null;
        bool whole = false;
        qint64 integer = 0;
        double number = 0;
        // Into the reply's text, or the parser's unescaped copy of it, which outlive the reading
        // the memo serves.
        std::string_view bytes;
        QString text;

        bool holds(const ReplyValue& value) const;
    };

    static constexpr int kMissesBeforeGivingUp = 16;
    static constexpr int kKept = 8;
    int m_misses = 0;
    int m_used = 0;
    // The slot the next new value takes, the oldest once all are used.
    int m_next = 0;
    std::array<Kept, kKept> m_kept;
};

// How a reply value becomes a record's text or integer. Both record families use these, so a
// number reads the same wherever it lands.
namespace RecordValue {

// A number as decimal text: whole values as their digits ("15", 64-bit ids exact), other values
// as the shortest plain decimal that reads back as the same double ("12.5", "0.1"); true and
// false as "1" and "0". Anything but a number or a boolean gives nothing.
std::optional<QString> numberText(const QJsonValue& value);

// A text as it is, a number or boolean as numberText; nothing for null, lists and objects, so
// that the field keeps what it had.
std::optional<QString> text(const QJsonValue& value);

// A number without its fractional part, a boolean as 1 or 0, a text parsed as a decimal number;
// nothing for a text that does not parse, a number out of range, null, lists and objects.
std::optional<qint64> integer(const QJsonValue& value);

// The same rules for a value read straight from a reply's text.
std::optional<QString> text(const ReplyValue& value);
std::optional<qint64> integer(const ReplyValue& value);

} // namespace RecordValue
