/*
 * Turns JSON text into a ServiceVariant tree and reads values back with coercions. FromJSON parses
 * with nlohmann's ordered_json under a callback that bounds nesting, then Convert maps each JSON
 * kind onto a variant kind, turning an object whose only key is "$data" into bytes. Find, IntValue
 * and BoolValue read such trees, answering 0, false or null for kinds they do not cover.
 */
#include "Platform/Services/ServiceVariant.h"

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

namespace
{
// ordered_json keeps keys in text order, so dictionary entries keep the order they had in the
// JSON.
typedef nlohmann::ordered_json Json;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Converts recursively, one depth level per nested array or object. The first error stops the
// whole conversion and leaves its text in error.
bool Convert(const Json& json, int depth, ServiceVariant& value, std::string& error)
{
    if (depth > ServiceVariant::kMaxDepth)
    {
        error = "nested deeper than " + std::to_string(ServiceVariant::kMaxDepth) + " levels";
        return false;
    }
    switch (json.type())
    {
    case Json::value_t::object:
    {
        // Only an object whose sole key is "$data" counts as bytes; with any other key alongside,
        // it stays a dictionary. Example: "0aff" gives the bytes 10 and 255.
        if (json.size() == 1 && json.begin().key() == "$data")
        {
            const Json& hex = json.begin().value();
            // Checking for an even length first keeps digits[i + 1] in range below.
            if (!hex.is_string() || hex.get_ref<const std::string&>().size() % 2 != 0)
            {
                error = "\"$data\" needs an even number of hexadecimal digits";
                return false;
            }
            const std::string& digits = hex.get_ref<const std::string&>();
            std::vector<uint8_t> bytes;
            bytes.reserve(digits.size() / 2);
            for (size_t i = 0; i < digits.size(); i += 2)
            {
                const int high = HexDigit(digits[i]);
                const int low = HexDigit(digits[i + 1]);
                if (high < 0 || low < 0)
                {
                    error = "\"$data\" holds a character that is not a hexadecimal digit";
                    return false;
                }
                bytes.push_back(static_cast<uint8_t>(high * 16 + low));
            }
            value = ServiceVariant::MakeData(std::move(bytes));
            return true;
        }
        ServiceVariant::Dictionary entries;
        entries.reserve(json.size());
        for (auto it = json.begin(); it != json.end(); ++it)
        {
            ServiceVariant item;
            if (!Convert(it.value(), depth + 1, item, error))
                return false;
            entries.emplace_back(it.key(), std::move(item));
        }
        value = ServiceVariant::MakeDictionary(std::move(entries));
        return true;
    }
    case Json::value_t::array:
    {
        ServiceVariant::Array items;
        items.reserve(json.size());
        for (const Json& element : json)
        {
            ServiceVariant item;
            if (!Convert(element, depth + 1, item, error))
                return false;
            items.push_back(std::move(item));
        }
        value = ServiceVariant::MakeArray(std::move(items));
        return true;
    }
    case Json::value_t::string:
        value = ServiceVariant::MakeText(json.get<std::string>());
        return true;
    case Json::value_t::boolean:
        value = ServiceVariant::MakeBool(json.get<bool>());
        return true;
    // Every JSON number becomes a double, so integers beyond 2^53 lose precision.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        value = ServiceVariant::MakeNumber(json.get<double>());
        return true;
    // Reached by null; the parsed tree holds no other kinds.
    default:
        error = "null is not a value";
        return false;
    }
}
} // namespace

ServiceVariant ServiceVariant::MakeDictionary(Dictionary entries)
{
    ServiceVariant value;
    value.m_Kind = kDictionary;
    value.m_Dictionary = std::move(entries);
    return value;
}

ServiceVariant ServiceVariant::MakeArray(Array items)
{
    ServiceVariant value;
    value.m_Kind = kArray;
    value.m_Array = std::move(items);
    return value;
}

ServiceVariant ServiceVariant::MakeText(std::string text)
{
    ServiceVariant value;
    value.m_Kind = kText;
    value.m_Text = std::move(text);
    return value;
}

ServiceVariant ServiceVariant::MakeNumber(double number)
{
    ServiceVariant value;
    value.m_Kind = kNumber;
    value.m_Number = number;
    return value;
}

ServiceVariant ServiceVariant::MakeBool(bool flag)
{
    ServiceVariant value;
    value.m_Kind = kBool;
    value.m_Bool = flag;
    return value;
}

ServiceVariant ServiceVariant::MakeData(std::vector<uint8_t> bytes)
{
    ServiceVariant value;
    value.m_Kind = kData;
    value.m_Data = std::move(bytes);
    return value;
}

bool ServiceVariant::FromJSON(const std::string& text, ServiceVariant& value, std::string& error)
{
    // The parser's own nesting is bounded first, so a deep text cannot exhaust the stack in conversion.
    bool tooDeep = false;
    // Once a start event passes the limit, tooDeep stays set and every later event is refused, so
    // the parse ends discarded; the flag tells this case apart from invalid text.
    const Json::parser_callback_t limit = [&](int level, Json::parse_event_t event, Json&)
    {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            level >= kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    Json json = Json::parse(text, limit, false);
    if (tooDeep)
    {
        error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    if (json.is_discarded())
    {
        error = "not valid JSON";
        return false;
    }
    return Convert(json, 0, value, error);
}

// A linear search that returns the first entry with the key, and null for any value that is not a
// dictionary.
const ServiceVariant* ServiceVariant::Find(const std::string& key) const
{
    if (m_Kind != kDictionary)
        return nullptr;
    for (const auto& entry : m_Dictionary)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

// Numbers truncate toward zero (2.9 gives 2, -2.9 gives -2), saturate at the int32 bounds and map
// NaN to 0. Text is read like atoi: leading blanks, an optional sign, then digits up to the first
// non-digit, so "12abc" gives 12 and "abc" gives 0.
int32_t ServiceVariant::IntValue() const
{
    switch (m_Kind)
    {
    case kNumber:
        if (std::isnan(m_Number))
            return 0;
        if (m_Number >= double(INT32_MAX))
            return INT32_MAX;
        if (m_Number <= double(INT32_MIN))
            return INT32_MIN;
        return static_cast<int32_t>(m_Number);
    case kBool:
        return m_Bool ? 1 : 0;
    case kText:
    {
        size_t i = 0;
        while (i < m_Text.size() && IsBlank(m_Text[i]))
            ++i;
        bool negative = false;
        if (i < m_Text.size() && (m_Text[i] == '+' || m_Text[i] == '-'))
            negative = m_Text[i++] == '-';
        int64_t result = 0;
        for (; i < m_Text.size() && m_Text[i] >= '0' && m_Text[i] <= '9'; ++i)
        {
            result = result * 10 + (m_Text[i] - '0');
            // Clamping at INT32_MAX + 1 keeps the int64 from overflowing and lets "-2147483648"
            // reach INT32_MIN exactly, while "99999999999" ends at INT32_MAX.
            if (result > int64_t(INT32_MAX) + 1)
                result = int64_t(INT32_MAX) + 1;
        }
        if (negative)
            result = -result;
        if (result > INT32_MAX)
            return INT32_MAX;
        return static_cast<int32_t>(result);
    }
    default:
        return 0;
    }
}

// Text is true when its first character after blanks, an optional sign and leading zeros is y, t
// or a digit from 1 to 9, in either case. So "yes", "True" and "007" are true, while "no", "-0"
// and "000" are false.
bool ServiceVariant::BoolValue() const
{
    switch (m_Kind)
    {
    case kNumber:
        return m_Number != 0;
    case kBool:
        return m_Bool;
    case kText:
    {
        size_t i = 0;
        while (i < m_Text.size() && IsBlank(m_Text[i]))
            ++i;
        if (i < m_Text.size() && (m_Text[i] == '+' || m_Text[i] == '-'))
            ++i;
        while (i < m_Text.size() && m_Text[i] == '0')
            ++i;
        if (i == m_Text.size())
            return false;
        const char c = m_Text[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
        return false;
    }
}
