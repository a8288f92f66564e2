#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A value the device services hand the application: a dictionary (keys in their own order), an array, a text, a
// number, a bool or raw data. Notification payloads and user info are made of these.
class ServiceVariant
{
public:
    enum Kind
    {
        kDictionary,
        kArray,
        kText,
        kNumber,
        kBool,
        kData,
    };
    typedef std::vector<std::pair<std::string, ServiceVariant>> Dictionary;
    typedef std::vector<ServiceVariant> Array;

    ServiceVariant()
        : m_Kind(kDictionary)
    {
    }
    static ServiceVariant MakeDictionary(Dictionary entries = {});
    static ServiceVariant MakeArray(Array items = {});
    static ServiceVariant MakeText(std::string text);
    static ServiceVariant MakeNumber(double number);
    static ServiceVariant MakeBool(bool value);
    static ServiceVariant MakeData(std::vector<uint8_t> bytes);

    // Reads JSON: objects are dictionaries, strings texts, {"$data": "hex digits"} raw data. Null, nesting deeper
    // than kMaxDepth and malformed text are refused: false with the reason in error.
    static bool FromJSON(const std::string& text, ServiceVariant& value, std::string& error);
    static constexpr int kMaxDepth = 64;

    Kind GetKind() const { return m_Kind; }
    bool IsDictionary() const { return m_Kind == kDictionary; }
    bool IsText() const { return m_Kind == kText; }

    const Dictionary& GetDictionary() const { return m_Dictionary; }
    Dictionary& GetDictionary() { return m_Dictionary; }
    const Array& GetArray() const { return m_Array; }
    const std::string& GetText() const { return m_Text; }
    double GetNumber() const { return m_Number; }
    bool GetBool() const { return m_Bool; }
    const std::vector<uint8_t>& GetData() const { return m_Data; }

    // The first entry of a dictionary under key; null when absent or not a dictionary.
    const ServiceVariant* Find(const std::string& key) const;

    // The integer a value stands for: a number truncated (saturating), a bool 0 or 1, a text's leading decimal
    // integer after blanks (saturating; none gives 0); anything else 0.
    int32_t IntValue() const;
    // A number other than 0, true, or a text whose first character after blanks, a sign and zeros is one of
    // "YyTt1-9".
    bool BoolValue() const;

private:
    Kind m_Kind;
    Dictionary m_Dictionary;
    Array m_Array;
    std::string m_Text;
    double m_Number = 0;
    bool m_Bool = false;
    std::vector<uint8_t> m_Data;
};
