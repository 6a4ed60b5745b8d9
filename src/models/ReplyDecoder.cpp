#include "models/ReplyDecoder.h"

#include <QJsonArray>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <simdjson.h>

namespace ReplyDecoder {

KeyIndex::KeyIndex(std::vector<std::string> keys, std::vector<bool> keepsJson)
    : m_keys(std::move(keys)), m_keepsJson(std::move(keepsJson)) {
    for (size_t i = 0; i < m_keys.size(); ++i)
        m_slots.emplace(m_keys[i], int(i));
}

int KeyIndex::find(std::string_view key, int previous) const {
    const size_t guess = size_t(previous + 1);
    if (guess < m_keys.size() && m_keys[guess] == key)
        return int(guess);
    const auto found = m_slots.find(key);
    return found == m_slots.end() ? -1 : found->second;
}

namespace {

using namespace simdjson;

// Far inside QJsonDocument's own limit, so that whatever nesting is read here, it reads too.
constexpr int kMaxDepth = 256;
// 2^63: doubles in [-2^63, 2^63) without a fraction are kept as 64-bit integers.
constexpr double kInt64Bound = 9223372036854775808.0;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view token) {
    while (!token.empty() && isSpace(token.back()))
        token.remove_suffix(1);
    return token;
}

// How deep arrays and objects nest in a value's text, its own brackets counted.
int nesting(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Most numbers of a reply are short integers written plainly (an id, a count, a shop): such a
// token, by JSON's grammar and of at most 18 digits so that it fits 64 bits, is read here in one
// pass over its few bytes. Anything else is left to the parser.
bool plainInteger(std::string_view token, qint64& out) {
    const char* at = token.data();
    const char* const end = at + token.size();
    const bool negative = at < end && *at == '-';
    if (negative)
        ++at;
    const auto digits = end - at;
    if (digits < 1 || digits > 18 || (*at == '0' && digits > 1))
        return false;
    qint64 value = 0;
    for (; at < end; ++at) {
        const auto digit = unsigned(*at) - unsigned('0');
        if (digit > 9)
            return false;
        value = value * 10 + qint64(digit);
    }
    out = negative ? -value : value;
    return true;
}

// Returns false wherever the text is not read the way QJsonDocument reads it, or is no JSON.
class Reader {
public:
    // escapes: whether the text holds a backslash anywhere; nearly no reply does.
    Reader(ondemand::document& document, std::span<const ListTarget> targets, const char* end, bool escapes)
        : m_document(document), m_targets(targets), m_end(end), m_escapes(escapes) {}

    // With keepRest, each list's key and value are marked (see cuts()), and every other value is
    // only checked: the reply without the lists is then read from the text left by the cuts.
    bool lists(ondemand::object top, bool keepRest) { return find(top, 0, 0, allTargets(), keepRest); }

    // Where each list's key (and a comma beside it) starts and where its value ends, in the
    // order of the text; none apart from one another.
    const std::vector<std::pair<const char*, const char*>>& cuts() const { return m_cuts; }

private:
    uint64_t allTargets() const {
        return m_targets.size() == 64 ? ~uint64_t(0) : (uint64_t(1) << m_targets.size()) - 1;
    }

    // A string's text straight from the reply where it holds no escape, as nearly every key and
    // most texts do; unescaping would copy it. Parsing has already checked the whole text's UTF-8
    // and that no string holds a control character, so an escape is all that unescaping would
    // change or refuse. start is just after the opening quote.
    bool plain(const char* start, std::string_view& out) const {
        for (const char* at = start; at < m_end; ++at) {
            if (*at == '"') {
                out = std::string_view(start, size_t(at - start));
                return true;
            }
            if (*at == '\\')
                return false;
        }
        return false;
    }

    // In a text without a backslash, a string ends at its first quote, and the parser has
    // marked where every token starts, so a key or text is found without reading it byte by
    // byte: a key ends at the quote before the colon in front of its value, a text at the last
    // quote of its token (the token reaches up to the next mark, past any blanks).
    bool key(ondemand::field& field, ondemand::value& value, std::string_view& out) const {
        const char* start = field.key().raw();
        if (!m_escapes) {
            const char* at = value.raw_json_token().data() - 1;
            while (at > start && isSpace(*at))
                --at;
            if (at > start && *at == ':') {
                --at;
                while (at > start && isSpace(*at))
                    --at;
                if (at >= start && *at == '"') {
                    out = std::string_view(start, size_t(at - start));
                    return true;
                }
            }
        }
        return plain(start, out) || !field.unescaped_key().get(out);
    }

    bool text(ondemand::value& value, std::string_view& out) const {
        const std::string_view token = trimmed(value.raw_json_token());
        if (!m_escapes && token.size() >= 2 && token.back() == '"')
            out = token.substr(1, token.size() - 2);
        else if (!plain(token.data() + 1, out))
            return !value.get_string().get(out);
        ondemand::raw_json_string consumed;
        return !value.get_raw_json_string().get(consumed);
    }

    // The lists of the targets in `active`, whose paths lead here down to `level`, in this object.
    bool find(ondemand::object object, size_t level, int depth, uint64_t active, bool keepRest) {
        uint64_t seen = 0;
        for (auto result : object) {
            if (result.error())
                return false;
            ondemand::field& field = result.value_unsafe();
            std::string_view key;
            ondemand::value& value = field.value();
            // The key's place, taken before its value is read, which moves the parser on.
            const char* const quote = field.key().raw() - 1;
            if (!this->key(field, value, key))
                return false;
            uint64_t matching = 0;
            uint64_t ending = 0;
            for (uint64_t left = active; left; left &= left - 1) {
                const int i = std::countr_zero(left);
                const auto path = m_targets[size_t(i)].path;
                if (path[level] == key) {
                    matching |= uint64_t(1) << i;
                    if (path.size() == level + 1)
                        ending |= uint64_t(1) << i;
                }
            }
            if (!matching) {
                if (!keep(value, depth + 1, keepRest))
                    return false;
                continue;
            }
            // The document keeps the last of a key given twice; reading both is left to it.
            if (matching & seen)
                return false;
            seen |= matching;
            ondemand::json_type type;
            if (value.type().get(type))
                return false;
            if (ending && type == ondemand::json_type::array) {
                // Two targets of one list would each want its records.
                if (ending & (ending - 1))
                    return false;
                if (!records(value, depth + 1, *m_targets[size_t(std::countr_zero(ending))].sink) ||
                    (keepRest && !markCut(quote)))
                    return false;
            } else if ((matching & ~ending) && type == ondemand::json_type::object) {
                ondemand::object inner;
                if (value.get_object().get(inner) ||
                    !find(inner, level + 1, depth + 1, matching & ~ending, keepRest))
                    return false;
            } else if (!keep(value, depth + 1, keepRest)) {
                return false;
            }
        }
        return true;
    }

    // A list's key starts at its quote, and the parser stands just past the list's value, at the
    // comma or brace after it. A comma before the key goes with it, else one after the value, so
    // that the text left is the object without that key; a comma that the list before took
    // already (the two stood side by side) is not taken twice, and the one after goes instead.
    bool markCut(const char* quote) {
        const char* after = nullptr;
        if (m_document.current_location().get(after) || after >= m_end || *quote != '"')
            return false;
        const char* close = after - 1;
        while (close > quote && isSpace(*close))
            --close;
        if (*close != ']')
            return false;
        const char* before = quote - 1;
        while (isSpace(*before))
            --before;
        if (*before == ',' && (m_cuts.empty() || before >= m_cuts.back().second))
            m_cuts.emplace_back(before, after);
        else
            m_cuts.emplace_back(quote, *after == ',' ? after + 1 : after);
        return true;
    }

    // An array's or object's text as it stands in the reply, read up to its end.
    static bool rawText(ondemand::value& value, ondemand::json_type type, std::string_view& raw) {
        if (type == ondemand::json_type::array) {
            ondemand::array array;
            return !value.get_array().get(array) && !array.raw_json().get(raw);
        }
        ondemand::object object;
        return !value.get_object().get(object) && !object.raw_json().get(raw);
    }

    // A value beside the list. Arrays and objects kept around the list are read by the document
    // from the text left by the cut, which checks them as walking them would; they are passed
    // over here as the parser finds their ends.
    bool keep(ondemand::value& value, int depth, bool keepRest) {
        if (!keepRest)
            return skip(value, depth);
        ondemand::json_type type;
        if (value.type().get(type))
            return false;
        std::string_view raw;
        if (type == ondemand::json_type::array || type == ondemand::json_type::object)
            return rawText(value, type, raw);
        return skip(value, depth);
    }

    bool records(ondemand::value& value, int depth, RecordSink& sink) {
        ondemand::array array;
        if (value.get_array().get(array))
            return false;
        // What the record type takes is asked once a list, not at every record.
        const Takes takes{sink.keys(), sink.takesOtherKeys(), sink.hasLists()};
        for (auto result : array) {
            ondemand::json_type type;
            if (result.error() || result.value_unsafe().type().get(type))
                return false;
            ondemand::value& entry = result.value_unsafe();
            if (type != ondemand::json_type::object) {
                if (!skip(entry, depth + 1))
                    return false;
                continue;
            }
            ondemand::object object;
            if (entry.get_object().get(object) || !record(object, depth + 1, sink, takes))
                return false;
        }
        return true;
    }

    struct Takes {
        const KeyIndex& keys;
        bool others;
        bool lists;
    };

    bool record(ondemand::object object, int depth, RecordSink& sink, const Takes& takes) {
        const KeyIndex& keys = takes.keys;
        const bool others = takes.others;
        const bool lists = takes.lists;
        sink.begin();
        int previous = -1;
        size_t position = 0;
        for (auto result : object) {
            // The field is used where the parser made it: a copy of it, read back at once from
            // where it was just written, stalls the processor at every key.
            if (result.error())
                return false;
            ondemand::field& field = result.value_unsafe();
            std::string_view key;
            ondemand::value& value = field.value();
            if (!this->key(field, value, key))
                return false;
            // The records of a list mostly give their keys in one order, so the key in the same
            // place of the record before tells the slot, also of a key without one.
            auto& order = sink.order;
            if (position == order.size())
                order.push_back({key, keys.find(key, previous)});
            else if (order[position].first != key)
                order[position] = {key, keys.find(key, previous)};
            const int slot = order[position++].second;
            if (slot < 0 && !others) {
                if (!skip(value, depth + 1))
                    return false;
                continue;
            }
            if (slot >= 0)
                previous = slot;
            RecordSink* inner = lists && slot >= 0 ? sink.nested(slot) : nullptr;
            if (inner) {
                if (!list(value, depth + 1, *inner, sink.field(slot, key)))
                    return false;
                continue;
            }
            ReplyValue& place = slot >= 0 ? sink.slotField(slot) : sink.field(slot, key);
            if (!this->value(value, slot < 0 || keys.keepsJson(slot), depth + 1, place))
                return false;
        }
        sink.end();
        return true;
    }

    // A list field's value: an array read straight into the records of the inner sink, anything
    // else as any other value (which a list field passes over).
    bool list(ondemand::value& value, int depth, RecordSink& inner, ReplyValue& out) {
        ondemand::json_type type;
        if (value.type().get(type))
            return false;
        if (type != ondemand::json_type::array)
            return this->value(value, false, depth, out);
        inner.startList();
        if (!records(value, depth, inner))
            return false;
        out.kind = ReplyValue::Kind::Array;
        out.json = QJsonValue();
        out.records = inner.takeList();
        return true;
    }

    // A scalar as it is; an array or object as JSON when kept, otherwise only checked. out may
    // hold an earlier value: whatever its kind reads is set anew.
    bool value(ondemand::value& value, bool keepJson, int depth, ReplyValue& out) {
        ondemand::json_type type;
        if (value.type().get(type))
            return false;
        out.records.reset();
        switch (type) {
        case ondemand::json_type::array:
        case ondemand::json_type::object:
            out.kind =
                type == ondemand::json_type::array ? ReplyValue::Kind::Array : ReplyValue::Kind::Object;
            return keepJson ? json(value, depth, out.json) : skip(value, depth);
        case ondemand::json_type::number:
            return number(value, out);
        case ondemand::json_type::string:
            out.kind = ReplyValue::Kind::Text;
            return text(value, out.text);
        case ondemand::json_type::boolean:
            out.kind = ReplyValue::Kind::Bool;
            return !value.get_bool().get(out.boolean);
        case ondemand::json_type::null: {
            bool isNull = false;
            out.kind = ReplyValue::Kind::Null;
            return !value.is_null().get(isNull) && isNull;
        }
        }
        return false;
    }

    bool number(ondemand::value& value, ReplyValue& out) {
        const std::string_view token = trimmed(value.raw_json_token());
        out.kind = ReplyValue::Kind::Number;
        if (plainInteger(token, out.integer)) {
            // Left unread, the value is passed over by the parser as it moves on.
            out.whole = true;
            return true;
        }
        size_t exponent = std::string_view::npos;
        bool fraction = false;
        for (size_t i = 0; i < token.size(); ++i) {
            if (token[i] == 'e' || token[i] == 'E') {
                exponent = i;
                break;
            }
            fraction = fraction || token[i] == '.';
        }
        out.whole = false;
        // Most numbers are integers written as such, which the document keeps as integers when
        // they fit 64 bits; the parser reads those in one pass. Larger ones are read below.
        int64_t integer = 0;
        if (exponent == std::string_view::npos && !fraction && !value.get_int64().get(integer)) {
            out.whole = true;
            out.integer = integer;
            return true;
        }
        double number = 0;
        if (value.get_double().get(number) || !std::isfinite(number))
            return false;
        if (exponent == std::string_view::npos && !fraction) {
            const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), integer);
            if (error == std::errc() && end == token.data() + token.size()) {
                out.whole = true;
                out.integer = integer;
                return true;
            }
        }
        // QJsonDocument refuses a number too small for a double, which reads here as zero.
        if (number == 0 && token.substr(0, exponent).find_first_of("123456789") != std::string_view::npos)
            return false;
        if (number == std::trunc(number) && number >= -kInt64Bound && number < kInt64Bound) {
            out.whole = true;
            out.integer = qint64(number);
        } else {
            out.number = number;
        }
        return true;
    }

    // An array or object is handed to QJsonDocument as its text, which builds it in one pass instead
    // of a key at a time, and takes it exactly when the document would; the nesting is checked here
    // first, as walking it would.
    bool json(ondemand::value& value, int depth, QJsonValue& out) {
        ondemand::json_type type;
        if (value.type().get(type))
            return false;
        std::string_view raw;
        if (type != ondemand::json_type::array && type != ondemand::json_type::object)
            return walk(value, depth, &out);
        if (!rawText(value, type, raw))
            return false;
        if (depth + nesting(raw) > kMaxDepth)
            return false;
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(raw.data(), qsizetype(raw.size())), &error);
        if (error.error != QJsonParseError::NoError)
            return false;
        out = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        return true;
    }

    bool skip(ondemand::value& value, int depth) { return walk(value, depth, nullptr); }

    // A value read to its end and, when out is given, kept there as JSON. Every value is read,
    // never skipped over: skipping would take text for JSON that the document refuses.
    bool walk(ondemand::value& value, int depth, QJsonValue* out) {
        if (depth > kMaxDepth)
            return false;
        ondemand::json_type type;
        if (value.type().get(type))
            return false;
        if (type == ondemand::json_type::array) {
            ondemand::array array;
            if (value.get_array().get(array))
                return false;
            QJsonArray list;
            for (auto result : array) {
                QJsonValue item;
                if (result.error() || !walk(result.value_unsafe(), depth + 1, out ? &item : nullptr))
                    return false;
                if (out)
                    list.append(item);
            }
            if (out)
                *out = list;
            return true;
        }
        if (type == ondemand::json_type::object) {
            ondemand::object object;
            if (value.get_object().get(object))
                return false;
            QJsonObject map;
            for (auto result : object) {
                if (result.error())
                    return false;
                ondemand::field& field = result.value_unsafe();
                std::string_view key;
                QJsonValue item;
                ondemand::value& value = field.value();
                if (!this->key(field, value, key) || !walk(value, depth + 1, out ? &item : nullptr))
                    return false;
                if (out)
                    map.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), item);
            }
            if (out)
                *out = map;
            return true;
        }
        ReplyValue scalar;
        if (!this->value(value, false, depth, scalar))
            return false;
        if (out)
            *out = scalar.toJsonValue();
        return true;
    }

    ondemand::document& m_document;
    std::span<const ListTarget> m_targets;
    const char* m_end;
    bool m_escapes;
    std::vector<std::pair<const char*, const char*>> m_cuts;
};

// The parser and a padded copy of the text are kept between replies: their buffers are as large
// as the largest reply read so far.
struct Buffers {
    ondemand::parser parser;
    std::unique_ptr<char[]> text;
    size_t capacity = 0;

    padded_string_view copy(QByteArrayView json) {
        const size_t size = size_t(json.size());
        if (capacity < size + SIMDJSON_PADDING) {
            capacity = size + SIMDJSON_PADDING;
            text.reset(new char[capacity]);
        }
        std::memcpy(text.get(), json.data(), size);
        std::memset(text.get() + size, 0, SIMDJSON_PADDING);
        return padded_string_view(text.get(), size, capacity);
    }
};

} // namespace

Outcome decodeLists(QByteArrayView json, std::span<const ListTarget> targets, QJsonObject* rest) {
    if (targets.empty() || targets.size() > kMaxTargets)
        return Outcome::LeftToDocument;
    for (const ListTarget& target : targets) {
        if (target.path.empty() || !target.sink)
            return Outcome::LeftToDocument;
    }
    thread_local Buffers buffers;
    ondemand::document document;
    ondemand::object top;
    const padded_string_view text = buffers.copy(json);
    if (buffers.parser.iterate(text).get(document) || document.get_object().get(top))
        return Outcome::LeftToDocument;
    const bool escapes = std::memchr(text.data(), '\\', text.size()) != nullptr;
    Reader reader(document, targets, text.data() + text.size(), escapes);
    if (!reader.lists(top, rest != nullptr))
        return Outcome::LeftToDocument;
    // The whole text is one object: anything after it is no JSON document.
    const char* after = nullptr;
    if (!document.current_location().get(after))
        return Outcome::LeftToDocument;
    if (rest) {
        // What is kept around the lists is read by the document from the text without them, in
        // one pass, rather than a value at a time as the parser walks it.
        const auto& cuts = reader.cuts();
        const char* const begin = text.data();
        const char* const end = begin + text.size();
        QByteArray left = QByteArray::fromRawData(begin, end - begin);
        if (!cuts.empty()) {
            qsizetype size = end - begin;
            for (const auto& [from, to] : cuts)
                size -= to - from;
            left = QByteArray(size, Qt::Uninitialized);
            char* out = left.data();
            const char* from = begin;
            for (const auto& [cutFrom, cutTo] : cuts) {
                std::memcpy(out, from, size_t(cutFrom - from));
                out += cutFrom - from;
                from = cutTo;
            }
            std::memcpy(out, from, size_t(end - from));
        }
        if (nesting(std::string_view(left.constData(), size_t(left.size()))) > kMaxDepth)
            return Outcome::LeftToDocument;
        QJsonParseError error;
        const QJsonDocument kept = QJsonDocument::fromJson(left, &error);
        if (error.error != QJsonParseError::NoError || !kept.isObject())
            return Outcome::LeftToDocument;
        *rest = kept.object();
    }
    return Outcome::Decoded;
}

Outcome decodeList(QByteArrayView json, std::span<const std::string_view> path, RecordSink& sink,
                   QJsonObject* rest) {
    const ListTarget target{path, &sink};
    return decodeLists(json, std::span<const ListTarget>(&target, 1), rest);
}

} // namespace ReplyDecoder
